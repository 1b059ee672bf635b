"""Drawing primitives and the colour theme shared by every picture."""
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"

# A dark, calm theme: near-black surfaces, one blue accent, amber for assigned keys.
BG = (21, 23, 26)
SIDEBAR = (26, 29, 33)
PANEL = (31, 34, 39)
PANEL_EDGE = (50, 55, 63)
TITLE = (17, 19, 22)
BUTTON = (43, 47, 54)
BUTTON_EDGE = (62, 68, 78)
BUTTON_OVER = (56, 62, 71)
ACCENT = (47, 143, 216)
ACCENT_DARK = (34, 108, 166)
ACCENT_LIGHT = (86, 172, 238)
DISABLED = (32, 35, 40)
DISABLED_EDGE = (42, 45, 51)
AMBER = (232, 160, 48)
DANGER = (196, 64, 60)
TEXT = (225, 228, 232)
TEXT_DIM = (120, 126, 134)
CASE = (14, 15, 17)

STATES = ("normal", "over", "down", "disabled")


def font(size, bold=False):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(FONT_DIR + name, size)


def new(size, colour=BG):
    return Image.new("RGB", tuple(size), colour)


def box(r, shrink=0):
    """Inclusive PIL rectangle of a Rect, shrunk by the given pixels."""
    return (r.x + shrink, r.y + shrink, r.right - 1 - shrink, r.bottom - 1 - shrink)


def rounded(draw, r, fill, outline=None, radius=5, width=1, shrink=0):
    draw.rounded_rectangle(box(r, shrink), radius=radius, fill=fill, outline=outline, width=width)


def vgradient(img, r, top, bottom):
    """Fills a rectangle with a vertical gradient (used for panels and key faces)."""
    draw = ImageDraw.Draw(img)
    for i in range(max(r.h, 1)):
        t = i / max(r.h - 1, 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(r.x, r.y + i), (r.right - 1, r.y + i)], fill=c)


def text(draw, r, s, size=14, colour=TEXT, bold=False, align="center"):
    f = font(size, bold)
    left, top, right, bottom = draw.textbbox((0, 0), s, font=f)
    tw, th = right - left, bottom - top
    if align == "center":
        x = r.x + (r.w - tw) // 2 - left
    else:
        x = r.x - left
    y = r.y + (r.h - th) // 2 - top
    draw.text((x, y), s, font=f, fill=colour)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def grey(v):
    return (v, v, v)
