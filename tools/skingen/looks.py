"""How each kind of control looks in each state, drawn at its rectangle."""
import colorsys

from PIL import ImageDraw

import paint as P
from layoutdata import Rect

GLYPHS = {"bulb": "\u2600", "reset": "\u21ba", "down": "\u25bc", "plus": "+",
          "minus": "\u2212", "brush": "\u270e", "eraser": "\u2715"}


def _button(draw, r, state, radius=5, accent=False, danger=False):
    if state == "disabled":
        P.rounded(draw, r, P.DISABLED, P.DISABLED_EDGE, radius)
        return
    if accent:
        fill = {"normal": P.ACCENT_DARK, "over": P.ACCENT, "down": (26, 84, 130)}[state]
        P.rounded(draw, r, fill, P.ACCENT_LIGHT if state == "over" else P.ACCENT, radius)
        return
    if danger and state != "normal":
        P.rounded(draw, r, P.DANGER if state == "over" else (150, 44, 42), (220, 96, 90), radius)
        return
    fill = {"normal": P.BUTTON, "over": P.BUTTON_OVER, "down": P.ACCENT_DARK}[state]
    edge = {"normal": P.BUTTON_EDGE, "over": P.ACCENT, "down": P.ACCENT_LIGHT}[state]
    P.rounded(draw, r, fill, edge, radius)


def draw_control(img, r, look, state):
    """Draws one control's look; 'label' and 'none' leave the background as it is."""
    draw = ImageDraw.Draw(img)
    kind, _, arg = look.partition(":")
    if kind in ("label", "none", "edit", "list", "slider"):
        return
    if kind == "button":
        _button(draw, r, state)
    elif kind == "small":
        _button(draw, r, state, radius=3)
    elif kind == "accent":
        _button(draw, r, state, accent=True)
    elif kind == "close":
        _button(draw, r, state, danger=True)
        P.text(draw, r, "\u00d7", 18, P.TEXT_DIM if state == "disabled" else P.TEXT)
    elif kind == "icon":
        _button(draw, r, state)
        size = max(10, min(r.h, r.w) - 12)
        glyph_box = Rect(r.x, r.y, r.w, min(r.h, 33)) if arg in ("brush", "eraser") else r
        P.text(draw, glyph_box, GLYPHS[arg], size if arg not in ("brush", "eraser") else 18,
               P.TEXT_DIM if state == "disabled" else (AMBER_ON if (arg == "bulb" and state == "down") else P.TEXT))
    elif kind == "profile":
        fill = {"normal": P.PANEL, "over": P.BUTTON_OVER, "down": P.ACCENT_DARK, "disabled": P.DISABLED}[state]
        P.rounded(draw, r, fill, P.ACCENT if state in ("over", "down") else P.PANEL_EDGE, 4)
        bar = Rect(r.x + 3, r.y + 5, 3, r.h - 10)
        draw.rectangle(P.box(bar), fill=P.ACCENT_LIGHT if state == "down" else P.BUTTON_EDGE)
    elif kind == "tab":
        fill = {"normal": P.PANEL, "over": P.ACCENT_DARK, "down": P.ACCENT_DARK, "disabled": P.DISABLED}[state]
        draw.rectangle(P.box(r), fill=fill)
        line = P.ACCENT_LIGHT if state in ("over", "down") else P.PANEL_EDGE
        draw.rectangle((r.x, r.bottom - 3, r.right - 1, r.bottom - 1), fill=line)
    elif kind == "keyfield":
        edge = {"normal": P.BUTTON_EDGE, "over": P.ACCENT, "down": P.ACCENT, "disabled": P.DISABLED_EDGE}[state]
        P.rounded(draw, r, (206, 210, 216) if state != "disabled" else (120, 124, 130), edge, 6, width=2)
    elif kind == "dropfield":
        edge = {"normal": P.BUTTON_EDGE, "over": P.ACCENT, "down": P.ACCENT_LIGHT, "disabled": P.DISABLED_EDGE}[state]
        P.rounded(draw, r, (24, 26, 30), edge, 4)
        arrow = Rect(r.right - r.h, r.y, r.h, r.h)
        P.text(draw, arrow, GLYPHS["down"], max(8, r.h // 3), P.TEXT_DIM if state == "normal" else P.TEXT)
    elif kind == "record":
        _button(draw, r, state)
        dot = Rect(r.x + 12, r.y + r.h // 2 - 5, 10, 10)
        draw.ellipse(P.box(dot), fill=(235, 70, 64) if state != "disabled" else P.TEXT_DIM)
    elif kind == "check":
        checked = state == "down"
        P.rounded(draw, r, P.ACCENT if checked else (24, 26, 30),
                  P.ACCENT_LIGHT if state in ("over", "down") else P.BUTTON_EDGE, 3)
        if checked:
            draw.line([(r.x + 4, r.y + 9), (r.x + 7, r.y + 13), (r.x + 14, r.y + 4)], fill=(255, 255, 255), width=2)
    elif kind == "swatch":
        draw.rectangle(P.box(r), fill=P.PANEL, outline=P.PANEL_EDGE)
    elif kind == "palette":
        draw_palette(img, r)
    elif kind == "preset":
        draw_preset(img, r, arg, state == "down")
    else:
        raise SystemExit(f"unknown look {look}")


AMBER_ON = (255, 214, 102)


def palette_colour(x, y, w, h):
    """The palette's colour at (x, y): hues across, pale at the top, full in the middle,
    dark at the bottom; the last 16 columns are a grey ramp from white. The dialog
    ignores picked values below 350, which every pure red (green and blue 0) is, so
    the reds carry a green of 1."""
    r, g, b = _palette_colour(x, y, w, h)
    return (r, 1, b) if g == 0 and b == 0 else (r, g, b)


def _palette_colour(x, y, w, h):
    grey_start = w - 16
    if x >= grey_start:
        v = round(255 - 127 * y / (h - 1))
        return (v, v, v)
    hue = x / grey_start
    r, g, b = colorsys.hsv_to_rgb(hue, 1.0, 1.0)
    full = (round(r * 255), round(g * 255), round(b * 255))
    mid = h // 2
    if y <= mid:
        t = 0.55 * (mid - y) / mid          # towards white
        return tuple(round(c + (255 - c) * t) for c in full)
    t = 0.6 * (y - mid) / (h - 1 - mid)     # towards black
    return tuple(round(c * (1 - t)) for c in full)


def draw_palette(img, r):
    px = img.load()
    for y in range(r.h):
        for x in range(r.w):
            px[r.x + x, r.y + y] = palette_colour(x, y, r.w, r.h)


def draw_preset(img, r, colour, selected):
    draw = ImageDraw.Draw(img)
    outer = P.box(r)
    draw.rectangle(outer, fill=(255, 255, 255) if selected else P.PANEL_EDGE)
    inner = r.inset(3 if selected else 2)
    if colour == "rainbow":
        for i in range(inner.w):
            c = colorsys.hsv_to_rgb(i / inner.w, 1.0, 1.0)
            draw.line([(inner.x + i, inner.y), (inner.x + i, inner.bottom - 1)],
                      fill=tuple(round(v * 255) for v in c))
    else:
        h = colour.lstrip("#")
        draw.rectangle(P.box(inner), fill=tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)))


# Key caps: the page's looks, and the grey looks the lighting dialog tints.
KEY_LOOKS = {
    "normal": ((52, 57, 65), (40, 44, 50), (66, 72, 82)),
    "over": ((64, 71, 81), (50, 55, 63), P.ACCENT),
    "down": ((40, 104, 156), (30, 84, 128), P.ACCENT_LIGHT),
    "disabled": ((34, 36, 40), (28, 30, 33), (44, 47, 52)),
    "off": ((58, 32, 34), (44, 26, 28), (128, 52, 50)),
    "set": ((52, 57, 65), (40, 44, 50), P.AMBER),
    "grey": ((132, 132, 132), (104, 104, 104), (150, 150, 150)),
    "grey_over": ((168, 168, 168), (136, 136, 136), (190, 190, 190)),
    "grey_down": ((96, 96, 96), (80, 80, 80), (210, 210, 210)),
}


def draw_key(img, r, look, legend=None):
    top, bottom, edge = KEY_LOOKS[look]
    face = Rect(r.x, r.y, r.w, r.h)
    mask_img = img.crop(face.box())
    P.vgradient(mask_img, Rect(0, 0, r.w, r.h), top, bottom)
    # Paste the gradient through a rounded mask so the corners keep the case colour.
    from PIL import Image
    m = Image.new("L", (r.w, r.h), 0)
    ImageDraw.Draw(m).rounded_rectangle((0, 0, r.w - 1, r.h - 1), radius=5, fill=255)
    img.paste(mask_img, (r.x, r.y), m)
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle(P.box(face), radius=5, outline=edge, width=2 if look in ("set", "over", "down") else 1)
    if look == "off":
        draw.line([(r.x + 6, r.bottom - 7), (r.right - 7, r.y + 6)], fill=(128, 52, 50), width=1)
    if legend:
        P.text(draw, face, legend, 12 if len(legend) > 1 else 14, P.TEXT_DIM)
