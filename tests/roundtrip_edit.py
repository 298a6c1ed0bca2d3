#!/usr/bin/python3
"""Reads and rewrites translators' files with tools nobody here wrote.

  roundtrip_edit.py po-dump FILE                 every entry as polib reads it, as JSON
  roundtrip_edit.py po-edit FILE OUT EDITS.json  msgstr of each msgctxt in EDITS set by polib,
                                                 and the message confirmed (fuzzy no more)
  roundtrip_edit.py xliff-edit FILE OUT EDITS.json  target of each unit in EDITS set by lxml

Exit status 77 when polib or lxml is missing (the caller skips).
"""
import json
import sys

try:
    import polib
    from lxml import etree
except ImportError:
    sys.exit(77)


def po_dump(path):
    entries = []
    for e in polib.pofile(path, wrapwidth=0):
        entries.append({"msgctxt": e.msgctxt, "msgid": e.msgid, "msgstr": e.msgstr,
                        "occurrences": ["%s:%s" % o for o in e.occurrences],
                        "flags": e.flags, "previous_msgid": e.previous_msgid,
                        "obsolete": bool(e.obsolete)})
    json.dump(entries, sys.stdout, ensure_ascii=False)


def po_edit(path, out, edits):
    po = polib.pofile(path)
    for e in po:
        if e.msgctxt in edits:
            e.msgstr = edits[e.msgctxt]
            # Confirmed, as a PO editor marks a message it saves.
            if "fuzzy" in e.flags:
                e.flags.remove("fuzzy")
            e.previous_msgid = None
    po.save(out)


def xliff_edit(path, out, edits):
    tree = etree.parse(path)
    root = tree.getroot()
    ns = root.nsmap[None]
    q = lambda name: "{%s}%s" % (ns, name)
    if root.get("version") == "1.2":
        for unit in root.iter(q("trans-unit")):
            key = unit.get("resname")
            if key in edits:
                target = unit.find(q("target"))
                target.text = edits[key]
                target.set("state", "translated")
    else:
        for unit in root.iter(q("unit")):
            key = unit.get("name")
            if key in edits:
                segment = unit.find(q("segment"))
                target = segment.find(q("target"))
                if target is None:
                    target = etree.SubElement(segment, q("target"))
                target.text = edits[key]
                segment.set("state", "translated")
    tree.write(out, xml_declaration=True, encoding="UTF-8")


def main():
    command = sys.argv[1]
    if command == "po-dump":
        po_dump(sys.argv[2])
        return
    with open(sys.argv[4], encoding="utf-8") as f:
        edits = json.load(f)
    if command == "po-edit":
        po_edit(sys.argv[2], sys.argv[3], edits)
    else:
        xliff_edit(sys.argv[2], sys.argv[3], edits)


main()
