"""Composes every window picture from the layout: one picture per state, each
drawing every control at exactly its layout rectangle."""
from PIL import Image, ImageDraw

import looks
import paint as P
from layoutdata import Rect


def _mask(size, radius=12, opaque=None):
    """A mask: white is cut away, black stays. Without 'opaque' the whole window
    stays with rounded corners; with it only the given rectangles stay."""
    img = Image.new("RGB", size, (255, 255, 255))
    d = ImageDraw.Draw(img)
    if opaque is None:
        d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=radius, fill=(0, 0, 0))
    else:
        for r in opaque:
            d.rounded_rectangle(P.box(r), radius=radius, fill=(0, 0, 0))
    return img


def _logo(draw, x, y, size=18):
    draw.text((x, y), "ORVEK", font=P.font(size, True), fill=P.ACCENT_LIGHT)
    w = draw.textlength("ORVEK ", font=P.font(size, True))
    draw.text((x + w, y + 2), "RT-P52 Keyboard", font=P.font(size - 4), fill=P.TEXT_DIM)


def _with_controls(base, controls, state):
    """A copy of the background with the given controls drawn in one state."""
    img = base.copy()
    for c in controls:
        looks.draw_control(img, c.rect, c.look, state)
    return img


# ---------------------------------------------------------------- the page

def _keyboard(img, layout, look_of, hidden_legends=True):
    d = ImageDraw.Draw(img)
    case = layout.key_case
    d.rounded_rectangle(P.box(case), radius=14, fill=P.CASE, outline=(40, 44, 50), width=2)
    # Indicator lights over the keypad, left of the keyboard's own keys.
    k110 = layout.keys[110].rect
    for i in range(3):
        cx = k110.x - 78 + i * 24
        d.ellipse((cx, k110.y + 14, cx + 8, k110.y + 22), fill=(36, 60, 84) if i else (60, 130, 190))
    for key in layout.keys:
        look = look_of(key)
        if look is None:
            continue
        legend = key.legend if (hidden_legends and key.slot in layout.hidden_slots) else None
        looks.draw_key(img, key.rect, look, legend)


def page_base(layout):
    win = layout.window("page")
    img = P.new(win.size)
    d = ImageDraw.Draw(img)
    w, h = win.size
    tb, sb = win.extra["title_bar"], win.extra["sidebar"]
    d.rectangle((0, 0, w - 1, tb - 1), fill=P.TITLE)
    d.line([(0, tb - 1), (w - 1, tb - 1)], fill=P.PANEL_EDGE)
    _logo(d, 18, 11)
    d.rectangle((0, tb, sb - 1, h - 1), fill=P.SIDEBAR)
    d.line([(sb - 1, tb), (sb - 1, h - 1)], fill=P.PANEL_EDGE)
    strip = win.area("status_strip")
    d.rectangle((strip.x + 12, strip.y + 5, strip.right - 1, strip.y + 6), fill=P.ACCENT_DARK)
    icon = win.control("PROFILE_ICON").rect
    P.rounded(d, icon, P.PANEL, P.PANEL_EDGE, 6)
    # A small keyboard glyph in the profile panel.
    g = Rect(icon.x + 14, icon.y + 12, 40, 22)
    P.rounded(d, g, (44, 48, 56), P.BUTTON_EDGE, 3)
    for row in range(3):
        for col in range(6):
            d.rectangle((g.x + 4 + col * 6, g.y + 4 + row * 6, g.x + 7 + col * 6, g.y + 7 + row * 6), fill=P.TEXT_DIM)
    lighting = layout.window("lighting").area("panel")
    P.rounded(d, lighting, (28, 31, 35), (36, 40, 46), 8)
    P.rounded(d, win.area("info_bar"), P.PANEL, P.PANEL_EDGE, 6)
    return img


def page_pictures(layout):
    win = layout.window("page")
    key_looks = {"MAIN_NORMAL": "normal", "MAIN_OVER": "over", "MAIN_DOWN": "down",
                 "MAIN_DISABLE": "disabled", "MAIN_SET": "set"}
    states = {"MAIN_NORMAL": "normal", "MAIN_OVER": "over", "MAIN_DOWN": "down",
              "MAIN_DISABLE": "disabled", "MAIN_SET": "normal"}
    out = {}
    for name, key_look in key_looks.items():
        img = page_base(layout)
        for c in win.controls.values():
            looks.draw_control(img, c.rect, c.look, states[name])
        hidden = set(layout.hidden_slots)
        _keyboard(img, layout, lambda k: "normal" if k.slot in hidden else key_look)
        out[name] = img
    out["MAIN_MASK"] = _mask(win.size)
    enter = layout.keys[layout.enter_slot].rect
    em = Image.new("RGB", (enter.w, enter.h), (255, 255, 255))
    ImageDraw.Draw(em).rounded_rectangle((0, 0, enter.w - 1, enter.h - 1), radius=5, fill=(0, 0, 0))
    out["ENTER_MASK"] = em
    return out


# ---------------------------------------------------------------- lighting

def lighting_base(layout):
    page = layout.window("page")
    win = layout.window("lighting")
    img = page_base(layout)
    d = ImageDraw.Draw(img)
    P.rounded(d, win.area("panel"), P.PANEL, P.PANEL_EDGE, 8)
    # The palette is on the background too: the single-colour effect picks from it.
    looks.draw_palette(img, win.area("palette"))
    assert page.size == win.size
    return img


def _lit(key, layout):
    """The picture shown behind hidden key buttons: keys glowing in a sweep of hues."""
    import colorsys
    case = layout.key_case
    t = (key.rect.x - case.x) / case.w
    r, g, b = colorsys.hsv_to_rgb(0.55 + 0.45 * t, 0.55, 0.75)
    return (round(r * 255), round(g * 255), round(b * 255))


def lighting_pictures(layout):
    win = layout.window("lighting")
    out = {}
    groups = {
        "main": ("BUTTON_MENU", "TEXT_BRIGHT", "TEXT_SPEED", "TEXT_COLOR", "BUTTON_APPLY", "BUTTON_CANCEL"),
        "customize": ("BUTTON_CUS_ASSIGN", "BUTTON_CUS_DELETE", "BUTTON_CUS_ALLKEY", "BUTTON_CUS_SINGLEKEY",
                      "BUTTON_ALLKEYRECT", "BUTTON_SINGLERECT", "RECT_COLOR"),
    }
    base = lighting_base(layout)
    lit = base.copy()
    _keyboard(lit, layout, lambda k: "normal", hidden_legends=False)
    for key in layout.keys:
        r = key.rect.inset(3)
        ImageDraw.Draw(lit).rounded_rectangle(P.box(r), radius=4, outline=_lit(key, layout), width=2)
    out["MAIN_BASE"] = lit
    for state, name in (("normal", "MAIN_NORMAL"), ("over", "MAIN_OVER"), ("down", "MAIN_DOWN")):
        out[name] = _with_controls(lit, [win.control(k) for k in groups["main"]], state)
    for state, name in (("normal", "CUSTOMIZE_NORMAL"), ("over", "CUSTOMIZE_OVER")):
        out[name] = _with_controls(base, [win.control(k) for k in groups["customize"]], state)
    for state, name in (("normal", "BREATHING_NORMAL"), ("down", "BREATHING_DOWN")):
        img = base.copy()
        d = ImageDraw.Draw(img)
        for c in win.controls.values():
            if c.look.startswith("preset"):
                looks.draw_control(img, c.rect, c.look, state)
            elif c.look == "slider":
                groove = Rect(c.rect.x, c.rect.y + c.rect.h // 2 - 3, c.rect.w, 6)
                fill = P.ACCENT if state == "down" else (20, 22, 25)
                P.rounded(d, groove, fill, P.BUTTON_EDGE, 3)
        d.rounded_rectangle(P.box(layout.key_case), radius=14, fill=(0, 0, 0))
        grey = "grey_down" if state == "down" else "grey"
        for key in layout.keys:
            looks.draw_key(img, key.rect, grey)
        out[name] = img
    thumb = Image.new("RGB", (12, 18), P.PANEL)
    ImageDraw.Draw(thumb).rounded_rectangle((0, 0, 11, 17), radius=4, fill=(214, 218, 224), outline=P.ACCENT_LIGHT)
    out["SLIDER_NORMAL_JPG"] = thumb
    page = layout.window("page")
    keep = [win.area("panel"), layout.key_case]
    out["MASK"] = _mask(page.size, radius=8, opaque=keep)
    return out


# ---------------------------------------------------------------- dialogs

def _dialog_base(size, header=44):
    img = P.new(size)
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, size[0] - 1, header - 1), fill=P.TITLE)
    d.rectangle((0, 0, size[0] - 1, size[1] - 1), outline=P.PANEL_EDGE)
    return img


def _macro_base(layout, with_boxes=True):
    win = layout.window("macro")
    img = _dialog_base(win.size)
    d = ImageDraw.Draw(img)
    P.rounded(d, win.area("content"), P.PANEL, P.PANEL_EDGE, 8)
    if with_boxes:
        for name in ("delay_box", "insert_box"):
            P.rounded(d, win.area(name), (26, 29, 33), P.PANEL_EDGE, 6)
    return img


def key_assignment_pictures(layout):
    win = layout.window("key_assignment")
    out = {}
    # Buttons that are never hidden show their disabled look on the background.
    always = ("BUTTON_SINGLEKEY", "BUTTON_MACRO", "BUTTON_MEDIA", "BUTTON_LAUNCH",
              "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_RESET")
    base = _macro_base(layout)
    img = base.copy()
    for key in always:
        c = win.control(key)
        looks.draw_control(img, c.rect, c.look, "disabled")
    out["MAIN_BASE"] = img
    for state, name in (("normal", "MAIN_NORMAL"), ("over", "MAIN_OVER")):
        out[name] = _with_controls(base, win.controls.values(), state)
    return out


def macro_pictures(layout):
    win = layout.window("macro")
    out = {}
    base = _macro_base(layout)
    for state, name in (("normal", "MAIN_NORMAL"), ("over", "MAIN_OVER"), ("down", "MAIN_DOWN")):
        out[name] = _with_controls(base, win.controls.values(), state)
    return out


def _warning_icon(img, r):
    d = ImageDraw.Draw(img)
    d.polygon([(r.x + r.w // 2, r.y), (r.right - 1, r.bottom - 1), (r.x, r.bottom - 1)], fill=P.AMBER)
    P.text(d, Rect(r.x, r.y + r.h // 4, r.w, r.h * 3 // 4), "!", r.h // 2, (30, 24, 10), bold=True)


def warning_pictures(layout):
    """Image sets 0 (YES and NO) and 1 (OK) of the settings library's warning."""
    win = layout.window("warning")
    sets = {0: ("BUTTON_OK", "BUTTON_CANCEL", "BUTTON_EXIT"), 1: ("BUTTON_OK_3", "BUTTON_EXIT")}
    out = {}
    for n, keys in sets.items():
        for state in ("normal", "over", "down"):
            img = P.new(win.size)
            d = ImageDraw.Draw(img)
            d.rectangle((0, 0, win.size[0] - 1, win.size[1] - 1), outline=P.AMBER)
            d.line([(130, 100), (win.size[0] - 40, 100)], fill=P.PANEL_EDGE)
            _warning_icon(img, win.area("icon"))
            for key in keys:
                c = win.control(key)
                looks.draw_control(img, c.rect, c.look, state)
            out[(n, state)] = img
    return out


FRAME_MESSAGE = ("No Orvek RT-P52 keyboard is connected.",
                 "Connect the keyboard to a USB port,",
                 "then start the program again.")


def frame_warning_pictures(layout):
    win = layout.window("frame_warning")
    out = {}
    for state in ("normal", "over", "down"):
        img = P.new(win.size)
        d = ImageDraw.Draw(img)
        title = win.control("TEXT_TITLE").rect
        d.rectangle(P.box(title), fill=P.TITLE)
        d.rectangle((0, 0, win.size[0] - 1, win.size[1] - 1), outline=P.AMBER)
        _warning_icon(img, win.area("icon"))
        m = win.area("message")
        for i, line in enumerate(FRAME_MESSAGE):
            d.text((m.x, m.y + i * 26), line, font=P.font(16, i == 0), fill=P.TEXT)
        looks.draw_control(img, win.control("BUTTON_OK_3").rect, "accent", state)
        out[state] = img
    return out


def loading_bar_pictures(layout):
    win = layout.window("loading_bar")
    track = win.area("track")
    out = {}
    for name in ("n", "o"):
        img = P.new(win.size, P.PANEL)
        d = ImageDraw.Draw(img)
        d.rounded_rectangle((0, 0, win.size[0] - 1, win.size[1] - 1), radius=16, outline=P.PANEL_EDGE, width=2)
        _logo(d, 24, 18, 16)
        P.rounded(d, track, (18, 20, 23), P.BUTTON_EDGE, 8)
        if name == "o":
            # The filled bar spans the whole width so any fill width shows a clean edge.
            full = Image.new("RGB", (track.w - 4, track.h - 4))
            P.vgradient(full, Rect(0, 0, full.width, full.height), P.ACCENT_LIGHT, P.ACCENT_DARK)
            img.paste(full, (track.x + 2, track.y + 2))
        out[name] = img
    out["mask"] = _mask(win.size, radius=16)
    return out


# The menus' looks by the colour of their captions, which the menu itself
# chooses: black captions need a face light enough to read them on, so they
# take a slate grey of the skin's hue, no lighter than that, framed in the
# accent of the field the menu drops from; grey ones sit on the panels' dark.
# Each row is shaded like the key caps, and the row under the pointer takes
# the accent.
MENU_LOOKS = {
    "black": {"normal": ((150, 157, 168), (128, 135, 146)), "over": (P.ACCENT_LIGHT, P.ACCENT),
              "rule": (104, 110, 121), "edge": P.ACCENT},
    "grey": {"normal": ((36, 39, 45), (28, 31, 36)), "over": (P.ACCENT, P.ACCENT_DARK),
             "rule": (44, 48, 55), "edge": P.PANEL_EDGE},
}


def menu_width(layout, name, fields):
    """The width of the fields a menu drops from, which all must share."""
    widths = set()
    for ref in fields:
        window, _, key = ref.partition(".")
        widths.add(layout.window(window).control(key).rect.w)
    if len(widths) != 1:
        raise SystemExit(f"skingen: the fields of the {name} menu differ in width: {fields} {sorted(widths)}")
    return widths.pop()


def menu_pictures(layout):
    """Each menu's normal and over pictures: one shaded band per row, ruled
    between rows and framed, so that any number of rows fitted from them is
    closed."""
    out = {}
    for name, spec in layout.window("menus").extra.items():
        w, row = menu_width(layout, name, spec["fields"]), spec["row"]
        h = spec["rows"] * row
        look = MENU_LOOKS[spec["captions"]]
        for state in ("normal", "over"):
            img = Image.new("RGB", (w, h))
            top, bottom = look[state]
            for y in range(0, h, row):
                P.vgradient(img, Rect(0, y, w, row - 1), top, bottom)
                ImageDraw.Draw(img).line([(0, y + row - 1), (w - 1, y + row - 1)], fill=look["rule"])
            ImageDraw.Draw(img).rectangle((0, 0, w - 1, h - 1), outline=look["edge"])
            out[(name, state)] = img
    return out
