#!/usr/bin/env python3
"""Writes every skin document, picture, language document and built-in resource
from the layout source in skins/. Run by the build:

    skingen.py --skins <skins folder> --out <output folder>

The output holds one folder per place of the installation (device, shellward,
linkward), the resource fragments (resources) and previews of the windows."""
import argparse
import shutil
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(Path(__file__).resolve().parent))

import documents  # noqa: E402
import layoutdata  # noqa: E402
import pictures  # noqa: E402
import preview  # noqa: E402
import resources  # noqa: E402

LANGUAGES = ("GE", "FR", "JP", "KR", "CS", "CT")
# Sections that come from the key tables' own English file; a language that has
# not translated one of them yet falls back to English.
KEY_SECTIONS = ("FUNC_ADVANCE", "FUNC_STRING")


def save(img, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    if path.suffix.lower() == ".jpg":
        img.convert("RGB").save(path, "JPEG", quality=93, subsampling=0)
    else:
        img.convert("RGB").save(path, "BMP")


def skin_documents(layout):
    skins = {
        "MAIN": {"MAIN_MASK": "main_mask.bmp", "MAIN_NORMAL": "main_normal.jpg", "MAIN_OVER": "main_over.jpg",
                 "MAIN_DOWN": "main_down.jpg", "MAIN_DISABLE": "main_disable.jpg", "MAIN_SET": "main_set.jpg"},
        "WARN_0": {"MAIN_NORMAL": "warn0_normal.jpg", "MAIN_OVER": "warn0_over.jpg", "MAIN_DOWN": "warn0_down.jpg"},
        "WARN_1": {"MAIN_NORMAL": "warn1_normal.jpg", "MAIN_OVER": "warn1_over.jpg", "MAIN_DOWN": "warn1_down.jpg"},
        "KEY_ASSIGNMENT": {"MAIN_BASE": "key_base.jpg", "MAIN_NORMAL": "key_normal.jpg", "MAIN_OVER": "key_over.jpg"},
        "MACRO": {"MAIN_NORMAL": "macro_normal.jpg", "MAIN_OVER": "macro_over.jpg", "MAIN_DOWN": "macro_down.jpg"},
        "LIGHTING": {"MAIN_BASE": "light_base.bmp", "MAIN_NORMAL": "light_normal.jpg", "MAIN_OVER": "light_over.jpg",
                     "MAIN_DOWN": "light_down.jpg", "CUSTOMIZE_NORMAL": "light_customize_normal.bmp",
                     "CUSTOMIZE_OVER": "light_customize_over.jpg", "BREATHING_NORMAL": "light_breathing_normal.bmp",
                     "BREATHING_DOWN": "light_breathing_down.bmp", "SLIDER_NORMAL_JPG": "slider_thumb.jpg"},
    }
    buttons = {}
    for name in ("page", "key_assignment", "macro", "lighting", "warning"):
        for c in layout.window(name).controls.values():
            buttons.setdefault(c.section, {})[c.key] = c.layout_value()
    keyboard = {"KEYBOARD": {f"BUTTON_{k.slot + 1}": f"KEY,{k.rect.x},{k.rect.y},{k.rect.w},{k.rect.h},,FALSE"
                             for k in layout.keys}}
    frame_buttons = {}
    for c in layout.window("frame_warning").controls.values():
        frame_buttons.setdefault(c.section, {})[c.key] = c.layout_value()
    frame_skins = {
        "BASE": {"BK_MASK": "frame_mask.bmp"},
        "DEBUG": {"DEBUG": "0", "DEBUG_NAME": "RT-P52"},
        "WARN_0": {"MAIN_NORMAL": "frame_warn0_normal.jpg", "MAIN_OVER": "frame_warn0_over.jpg",
                   "MAIN_DOWN": "frame_warn0_down.jpg"},
    }
    return skins, buttons, keyboard, frame_skins, frame_buttons


def language_documents(skins_dir, layout):
    """English and the six translations, each with its KEYBOARD captions."""
    lang_dir = skins_dir / "languages"
    keys_file = skins_dir / "documents" / "strings-en-keys.xml"
    english = documents.read(lang_dir / "en.xml")
    if keys_file.exists():
        english = documents.merge(english, documents.read(keys_file))
    legends = {f"BUTTON_{k.slot + 1}": k.legend for k in layout.keys}
    english = documents.merge(english, {"KEYBOARD": legends}, {"KEYBOARD": english.get("KEYBOARD", {})})
    out = {"EN": english}
    errors = []
    for code in LANGUAGES:
        doc = documents.read(lang_dir / f"{code.lower()}.xml")
        doc = documents.merge({"KEYBOARD": legends}, doc)
        for section, key in documents.missing(english, doc):
            if section in KEY_SECTIONS:
                print(f"skingen: {code} has no {section}/{key} yet; using English", file=sys.stderr)
                doc.setdefault(section, {})[key] = english[section][key]
            else:
                errors.append(f"{code}: {section}/{key}")
        # Keep English section order so the documents read alike.
        ordered = {s: {k: doc[s][k] for k in english[s]} for s in english}
        out[code] = documents.merge(ordered, doc)
    if errors:
        raise SystemExit("skingen: missing translations:\n  " + "\n  ".join(errors))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--skins", required=True, type=Path)
    ap.add_argument("--out", required=True, type=Path)
    args = ap.parse_args()
    layout = layoutdata.load(args.skins)
    out = args.out
    if out.exists():
        shutil.rmtree(out)
    device, shell, link, res = out / "device", out / "shellward", out / "linkward", out / "resources"

    skins, buttons, keyboard, frame_skins, frame_buttons = skin_documents(layout)
    documents.write(device / "Skins.xml", "Skins", skins)
    documents.write(device / "Buttons.xml", "Buttons", buttons)
    documents.write(device / "KeyboardButtons.xml", "KeyboardButtons", keyboard)
    documents.write(device / "Skins" / "Languages" / "UK" / "KeyboardButtons.xml", "KeyboardButtons", keyboard)
    documents.write(shell / "FrameSkins.xml", "FrameSkins", frame_skins)
    documents.write(shell / "FrameButtons.xml", "FrameButtons", frame_buttons)

    langs = language_documents(args.skins, layout)
    for folder in (device, shell, link):
        documents.write(folder / "Strings.xml", "Strings", langs["EN"])
    for code in LANGUAGES:
        documents.write(device / "Skins" / "Languages" / code / "Strings.xml", "Strings", langs[code])
    table = args.skins / "documents" / "table.xml"
    if table.exists():
        shutil.copyfile(table, device / "table.xml")

    skin_dir, uk_dir = device / "Skins", device / "Skins" / "Languages" / "UK"
    page = pictures.page_pictures(layout)
    for key, name in skins["MAIN"].items():
        save(page[key], skin_dir / name)
        if key != "MAIN_MASK":
            save(page[key], uk_dir / name)
    save(page["ENTER_MASK"], skin_dir / "EnterMask.bmp")
    save(page["MAIN_MASK"], shell / "skins" / frame_skins["BASE"]["BK_MASK"])

    light = pictures.lighting_pictures(layout)
    for key, name in skins["LIGHTING"].items():
        save(light[key], skin_dir / name)
        if key in ("MAIN_BASE", "MAIN_NORMAL", "MAIN_OVER", "MAIN_DOWN"):
            save(light[key], uk_dir / name)
    save(light["MASK"], skin_dir / "Lighting_Custom_mask.bmp")

    for section, imgs in (("KEY_ASSIGNMENT", pictures.key_assignment_pictures(layout)),
                          ("MACRO", pictures.macro_pictures(layout))):
        for key, name in skins[section].items():
            save(imgs[key], skin_dir / name)

    warn = pictures.warning_pictures(layout)
    for n in (0, 1):
        for state, key in (("normal", "MAIN_NORMAL"), ("over", "MAIN_OVER"), ("down", "MAIN_DOWN")):
            save(warn[(n, state)], skin_dir / "Warn" / skins[f"WARN_{n}"][key])
    fwarn = pictures.frame_warning_pictures(layout)
    for state, key in (("normal", "MAIN_NORMAL"), ("over", "MAIN_OVER"), ("down", "MAIN_DOWN")):
        for folder in (shell, device):
            save(fwarn[state], folder / "FrameSkins" / "Warn" / frame_skins["WARN_0"][key])

    menus = pictures.menu_pictures(layout)
    names = {("settings", "normal"): "Menu_normal.jpg", ("settings", "over"): "Menu_over.jpg",
             ("media", "normal"): "Menu_Media_Normal.jpg", ("media", "over"): "Menu_Media_Over.jpg",
             ("effect", "normal"): "menu_effect_normal.jpg", ("effect", "over"): "menu_effect_over.jpg"}
    for key, name in names.items():
        save(menus[key], skin_dir / name)

    bar = pictures.loading_bar_pictures(layout)
    save(bar["mask"], link / "skins" / "updatebar_Mask.bmp")
    save(bar["n"], link / "skins" / "updatebar_n.jpg")
    save(bar["o"], link / "skins" / "updatebar_o.jpg")

    # Resources built into the programs.
    res.mkdir(parents=True, exist_ok=True)
    rc_images = {"setting": [], "shellward": [], "linkward": []}
    for ident in (4004, 4026):
        path = res / f"scroll_{ident}.bmp"
        save(resources.scroll_skin(), path)
        rc_images["setting"].append(("BITMAP", ident, path))
    for ident, img in resources.event_icons().items():
        path = res / f"event_{ident}.bmp"
        save(img, path)
        rc_images["setting"].append(("BITMAP", ident, path))
    icon = res / "program.ico"
    resources.program_icon().save(icon, sizes=[(16, 16), (32, 32), (48, 48), (256, 256)])
    rc_images["shellward"].append(("ICON", 133, icon))
    resources.write_rc(res, rc_images)

    preview.write_all(layout, langs, out, out / "preview")
    (out / "stamp").write_text("done\n")


if __name__ == "__main__":
    main()
