"""Reads the layout source of truth (skins/layout/*.toml) into plain records."""
import tomllib
from dataclasses import dataclass, field
from pathlib import Path


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    w: int
    h: int

    @property
    def right(self):
        return self.x + self.w

    @property
    def bottom(self):
        return self.y + self.h

    def box(self):
        """PIL box: inclusive left/top, exclusive right/bottom as PIL expects for crops."""
        return (self.x, self.y, self.right, self.bottom)

    def inset(self, d):
        return Rect(self.x + d, self.y + d, self.w - 2 * d, self.h - 2 * d)

    def moved(self, dx, dy):
        return Rect(self.x + dx, self.y + dy, self.w, self.h)

    def overlaps(self, o):
        return self.x < o.right and o.x < self.right and self.y < o.bottom and o.y < self.bottom

    def contains(self, o):
        return self.x <= o.x and self.y <= o.y and o.right <= self.right and o.bottom <= self.bottom


def rect(values):
    x, y, w, h = values
    return Rect(int(x), int(y), int(w), int(h))


@dataclass
class Control:
    section: str
    key: str
    rect: Rect
    tip: str
    look: str

    def layout_value(self):
        """The comma-separated layout value the factory parses: kind, x, y, w, h, name, toggle."""
        r = self.rect
        return f"BUTTON,{r.x},{r.y},{r.w},{r.h},{self.tip},FALSE"


@dataclass
class Key:
    slot: int
    rect: Rect
    legend: str


@dataclass
class Window:
    name: str
    size: tuple
    extra: dict
    controls: dict = field(default_factory=dict)  # key -> Control, one section per window

    def control(self, key):
        return self.controls[key]

    def area(self, name):
        return rect(self.extra[name])


@dataclass
class Layout:
    windows: dict
    keys: list
    key_case: Rect
    hidden_slots: list
    enter_slot: int

    def window(self, name):
        return self.windows[name]


def load(skins_dir):
    skins = Path(skins_dir)
    with open(skins / "layout" / "windows.toml", "rb") as f:
        wdata = tomllib.load(f)
    with open(skins / "layout" / "keyboard.toml", "rb") as f:
        kdata = tomllib.load(f)

    windows = {}
    for name, table in wdata.items():
        if name == "menus":
            continue
        extra = {k: v for k, v in table.items() if not isinstance(v, dict)}
        win = Window(name, tuple(table.get("size", (0, 0))), extra)
        for section, entries in table.items():
            if not isinstance(entries, dict):
                continue
            for key, entry in entries.items():
                win.controls[key] = Control(section, key, rect(entry["rect"]), entry["tip"], entry["look"])
        windows[name] = win
    windows["menus"] = Window("menus", (0, 0), wdata["menus"])

    geo = kdata["geometry"]
    unit, gap = geo["unit"], geo["gap"]
    ox, oy = geo["origin"]
    keys = []
    for slot, x, y, w, h, legend in kdata["keyboard"]["keys"]:
        keys.append(Key(slot, Rect(round(ox + x * unit), round(oy + y * unit),
                                   round(w * unit) - gap, round(h * unit) - gap), legend))
    if [k.slot for k in keys] != list(range(111)):
        raise SystemExit("keyboard.toml: the keys must be the 111 slots in slot order")
    return Layout(windows, keys, rect(geo["case"]), list(geo["hidden"]), geo["enter"])
