"""Previews of the windows: each normal picture with its captions drawn roughly as
the programs draw them, for every language, so a reviewer can see the look and
spot captions that do not fit before the programs exist."""
from PIL import Image, ImageDraw, ImageFont



CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# Control -> caption (section, key) per window, as the Parts caption them.
CAPTIONS = {
    "page": {"BUTTON_SETTING": ("MAIN", "BUTTON_SETTING"), "BUTTON_MIN": ("MAIN", "BUTTON_MIN"),
             "BUTTON_CLOSE": ("MAIN", "BUTTON_CLOSE"), "BUTTON_OK": ("MAIN", "OK"),
             "BUTTON_APPLY": ("MAIN", "APPLY"), "BUTTON_CANCEL": ("MAIN", "CANCEL"),
             "BUTTON_PROFILE_0": ("MAIN", "PCMODE"), "BUTTON_MACRO": ("MAIN", "MACRO"),
             "BUTTON_LAUNCH": ("MAIN", "LAUNCH"), "BUTTON_RESET": ("MAIN", "RESETPROFILE"),
             "BUTTON_EXPORT": ("MAIN", "EXPORT"), "BUTTON_IMPORT": ("MAIN", "IMPORT")},
    "key_assignment": {"BUTTON_TITLE": ("SINGLE_KEY", "TITLE"), "BUTTON_OK": ("MAIN", "OK"),
                       "BUTTON_CANCEL": ("MAIN", "CANCEL"), "BUTTON_SINGLEKEY": ("MAIN", "SINGLEKEY"),
                       "BUTTON_MACRO": ("MAIN", "MACRO"), "BUTTON_MEDIA": ("MAIN", "MEDIAKEY"),
                       "BUTTON_LAUNCH": ("MAIN", "LAUNCH")},
    "macro": {"BUTTON_TITLE": ("MAIN", "MACRO"), "BUTTON_OK": ("MAIN", "OK"), "BUTTON_CANCEL": ("MAIN", "CANCEL"),
              "BUTTON_RECORD": ("MACRO_STRING", "RECORD"), "BUTTON_CLEAR": ("MACRO_STRING", "CLEAR"),
              "BUTTON_UP": ("MACRO_STRING", "UP"), "BUTTON_DOWN": ("MACRO_STRING", "DOWN"),
              "BUTTON_TOP": ("MACRO_STRING", "TOP"), "BUTTON_BOTTOM": ("MACRO_STRING", "BOTTOM"),
              "BUTTON_DELETE": ("MACRO_STRING", "DELETE"), "BUTTON_TXDELAY": ("MACRO_STRING", "DELAYS"),
              "BUTTON_TXREPEAT": ("MACRO_STRING", "REPEAT")},
    "lighting": {"BUTTON_MENU": ("LIGHT_STRING", "LIGHT_EFFECT_1"), "TEXT_BRIGHT": ("LIGHT_STRING", "BRIGHTNESS"),
                 "TEXT_SPEED": ("LIGHT_STRING", "SPEED"), "BUTTON_APPLY": ("LIGHT_STRING", "APPLY"),
                 "BUTTON_CANCEL": ("LIGHT_STRING", "CANCEL")},
}
LABELS = [("DELAY_SETTING", (613, 189)), ("RECORD_DELAY", (636, 212)), ("DEFAULT_DELAY", (636, 237)),
          ("MS", (763, 237)), ("NO_DELAY", (636, 261)), ("INSERT_EVENT", (840, 146)),
          ("KEY_STROKE", (860, 170)), ("MOUSE_BUTTON", (860, 194)), ("DELAY_TIME", (860, 218)),
          ("MS", (978, 218)), ("MOUSE_MOVEMENT", (860, 241)), ("X", (860, 262)), ("Y", (916, 262))]


def _font(size, cjk):
    return ImageFont.truetype(CJK_FONT if cjk else LATIN_FONT, size)


def _caption(draw, r, s, size, cjk, colour=(255, 255, 255)):
    f = _font(size, cjk)
    left, top, right, bottom = draw.textbbox((0, 0), s, font=f)
    draw.text((r.x + (r.w - (right - left)) // 2 - left, r.y + (r.h - (bottom - top)) // 2 - top), s,
              font=f, fill=colour)


def write_all(layout, langs, out, folder):
    folder.mkdir(parents=True, exist_ok=True)
    pictures = {"page": "Skins/main_normal.jpg", "key_assignment": "Skins/key_normal.jpg",
                "macro": "Skins/macro_normal.jpg", "lighting": "Skins/light_normal.jpg"}
    for code, doc in langs.items():
        cjk = code in ("JP", "KR", "CS", "CT")
        for window, path in pictures.items():
            img = Image.open(out / "device" / path).convert("RGB")
            d = ImageDraw.Draw(img)
            win = layout.window(window)
            for key, (section, name) in CAPTIONS[window].items():
                _caption(d, win.control(key).rect, doc[section][name], 14, cjk)
            if window == "page":
                for n in range(1, 4):
                    _caption(d, win.control(f"BUTTON_PROFILE_{n}").rect, f"{doc['MAIN']['PROFILE']}{n}", 14, cjk)
                for k in layout.keys:
                    if k.slot not in layout.hidden_slots:
                        _caption(d, k.rect, doc["KEYBOARD"][f"BUTTON_{k.slot + 1}"], 12, cjk)
                d.text((55, 260), doc["MAIN"]["LIGHTING"], font=_font(15, cjk), fill=(255, 255, 255))
            if window == "macro":
                for key, (x, y) in LABELS:
                    d.text((x, y), doc["MACRO_STRING"][key], font=_font(13, cjk), fill=(194, 194, 194))
            img.save(folder / f"{window}_{code}.png")

