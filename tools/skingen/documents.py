"""The skin, layout and language documents: two-level XML (root, sections, keys)."""
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape


def write(path, root, sections):
    """Writes UTF-16LE with a byte-order mark and the declaration, as new XML files are."""
    lines = ['<?xml version="1.0" encoding="utf-16"?>', f"<{root}>"]
    for section, keys in sections.items():
        lines.append(f"  <{section}>")
        for key, value in keys.items():
            lines.append(f"    <{key}>{escape(value)}</{key}>")
        lines.append(f"  </{section}>")
    lines.append(f"</{root}>")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))


def read(path):
    """Sections of a hand-written two-level document, in document order."""
    tree = ET.parse(path)
    sections = {}
    for section in tree.getroot():
        keys = sections.setdefault(section.tag, {})
        for key in section:
            keys[key.tag] = key.text or ""
    return sections


def merge(*parts):
    out = {}
    for part in parts:
        for section, keys in part.items():
            out.setdefault(section, {}).update(keys)
    return out


def missing(reference, other):
    """(section, key) pairs of the reference that the other document lacks."""
    return [(s, k) for s, keys in reference.items() for k in keys
            if k not in other.get(s, {})]
