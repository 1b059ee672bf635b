"""Bitmaps, the icon and the dialog templates built into the programs."""
from PIL import Image, ImageDraw

import paint as P


def scroll_skin():
    """117 x 39: 9 columns (vertical up, down, thumb, track; horizontal left, right,
    thumb, track; corner boxes) by 3 rows (normal, hover, pressed) of 13 x 13 cells.
    One look for the event list and the popup menus, in the skin's dark."""
    c = 13
    img = Image.new("RGB", (9 * c, 3 * c))
    d = ImageDraw.Draw(img)
    track, face, edge, glyph = (20, 22, 25), (58, 63, 72), (78, 85, 96), (200, 204, 210)
    hover, press = (72, 96, 124), P.ACCENT_DARK
    arrows = {0: "up", 1: "down", 4: "left", 5: "right"}
    for row, fill in enumerate((face, hover, press)):
        for col in range(9):
            x, y = col * c, row * c
            if col in (3, 7):
                d.rectangle((x, y, x + c - 1, y + c - 1), fill=track)
            elif col == 8:
                d.rectangle((x, y, x + c - 1, y + c - 1), fill=track)
            elif col in (2, 6):
                d.rectangle((x, y, x + c - 1, y + c - 1), fill=track)
                d.rounded_rectangle((x + 2, y + 1, x + c - 3, y + c - 2) if col == 2 else (x + 1, y + 2, x + c - 2, y + c - 3),
                                    radius=3, fill=fill, outline=edge)
            else:
                d.rectangle((x, y, x + c - 1, y + c - 1), fill=fill, outline=edge)
                cx, cy = x + 6, y + 6
                tri = {"up": [(cx, cy - 3), (cx - 4, cy + 2), (cx + 4, cy + 2)],
                       "down": [(cx, cy + 3), (cx - 4, cy - 2), (cx + 4, cy - 2)],
                       "left": [(cx - 3, cy), (cx + 2, cy - 4), (cx + 2, cy + 4)],
                       "right": [(cx + 3, cy), (cx - 2, cy - 4), (cx - 2, cy + 4)]}[arrows[col]]
                d.polygon(tri, fill=(255, 255, 255) if row == 2 else glyph)
    return img


def event_icons():
    """13 x 13 row icons on black (black is transparent when drawn)."""
    icons = {}
    mouse, key = (120, 190, 255), (236, 206, 120)

    def mouse_body(d):
        d.rounded_rectangle((3, 1, 9, 11), radius=3, outline=mouse)
        d.line([(6, 1), (6, 5)], fill=mouse)

    def arrow(d, down, colour, x=10):
        if down:
            d.polygon([(x, 12), (x - 2, 9), (x + 2, 9)], fill=colour)
        else:
            d.polygon([(x, 8), (x - 2, 11), (x + 2, 11)], fill=colour)

    for ident, kind in ((4020, "mouse_up"), (4021, "mouse_down"), (4022, "move_x"),
                        (4023, "move_y"), (4024, "key_down"), (4025, "key_up")):
        img = Image.new("RGB", (13, 13), (0, 0, 0))
        d = ImageDraw.Draw(img)
        if kind.startswith("mouse"):
            mouse_body(d)
            d.rectangle((4, 2, 5, 5), fill=mouse if kind == "mouse_down" else (0, 0, 0))
            arrow(d, kind == "mouse_down", (255, 255, 255), 11)
        elif kind == "move_x":
            d.line([(1, 6), (11, 6)], fill=mouse)
            d.polygon([(0, 6), (3, 3), (3, 9)], fill=mouse)
            d.polygon([(12, 6), (9, 3), (9, 9)], fill=mouse)
        elif kind == "move_y":
            d.line([(6, 1), (6, 11)], fill=mouse)
            d.polygon([(6, 0), (3, 3), (9, 3)], fill=mouse)
            d.polygon([(6, 12), (3, 9), (9, 9)], fill=mouse)
        else:
            d.rounded_rectangle((0, 2, 8, 10), radius=2, outline=key)
            arrow(d, kind == "key_down", (255, 255, 255), 10)
        icons[ident] = img
    return icons


def program_icon():
    img = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((8, 8, 247, 247), radius=48, fill=P.ACCENT_DARK + (255,))
    d.rounded_rectangle((36, 84, 219, 180), radius=14, fill=(20, 22, 26, 255))
    for row in range(3):
        for col in range(7):
            x, y = 50 + col * 23, 96 + row * 24
            d.rounded_rectangle((x, y, x + 16, y + 16), radius=3, fill=(214, 222, 232, 255))
    return img


def _template(ident, width, height, style, exstyle=None, font=8):
    """An empty dialog template: the windows create every control at run time."""
    lines = [f"{ident} DIALOGEX 0, 0, {width}, {height}", f"STYLE {style}"]
    if exstyle:
        lines.append(f"EXSTYLE {exstyle}")
    lines += [f'FONT {font}, "MS Shell Dlg"', "BEGIN", "END", ""]
    return "\n".join(lines)


def dialog_templates():
    """The empty dialog templates each program creates its windows from."""
    return {
        "setting": "\n".join([
            _template(4000, 320, 200, "WS_CHILD | DS_SETFONT", font=9),     # page, lighting
            _template(4001, 317, 183, "WS_POPUP | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS"),  # dialogs
            _template(4002, 100, 60, "WS_POPUP | DS_SETFONT"),              # popup menu
            _template(4013, 127, 40, "WS_POPUP | DS_SETFONT")]),            # in-place editor
        "shellward": "\n".join([
            _template(102, 320, 200, "WS_POPUP | WS_VISIBLE | DS_SETFONT", "WS_EX_APPWINDOW"),  # frame
            _template(134, 320, 140, "WS_POPUP | DS_SETFONT")]),            # warning
        "linkward": _template(129, 320, 80, "WS_POPUP | DS_SETFONT"),       # loading bar
    }


def write_rc(folder, images):
    """One .rc fragment per program; 'images' maps resource lines to file paths."""
    folder.mkdir(parents=True, exist_ok=True)
    for program, templates in dialog_templates().items():
        lines = ["// Generated by tools/skingen from skins/: do not edit.",
                 "#include <windows.h>", ""]
        for kind, ident, path in images.get(program, []):
            lines.append(f'{ident} {kind} "{path.as_posix()}"')
        lines += ["", templates]
        (folder / f"{program}.rc").write_text("\n".join(lines), encoding="utf-8")
