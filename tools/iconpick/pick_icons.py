#!/usr/bin/python3
"""Copies the icons the program's icon table names from the installed Oxygen theme.

The table in platform/widgets/Icons.cpp is the one place that says which picture a command
shows. This script reads the names it uses, copies their 16 and 32 pixel PNGs from the Debian
package oxygen-icon-theme into resources/icons/16 and resources/icons/32, removes pictures the
table no longer uses, and writes platform/widgets/Icons.qrc. Run it after editing the table and
commit what it changed; the build itself needs no icon package.

    tools/iconpick/pick_icons.py [--theme /usr/share/icons/oxygen/base]
"""

import argparse
import os
import re
import shutil
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TABLE = os.path.join(ROOT, "platform", "widgets", "Icons.cpp")
QRC = os.path.join(ROOT, "platform", "widgets", "Icons.qrc")
ICONS = os.path.join(ROOT, "resources", "icons")
SIZES = (16, 32)
ROW = re.compile(r'\{\s*\d+\s*,\s*-?\d+\s*,\s*"([^"]+)"\s*\}')


def table_names():
    with open(TABLE, encoding="utf-8") as f:
        names = sorted(set(ROW.findall(f.read())))
    if not names:
        sys.exit(f"no icon rows found in {TABLE}")
    return names


def find_in_theme(theme, size, name):
    folder = os.path.join(theme, f"{size}x{size}")
    for context in sorted(os.listdir(folder)):
        path = os.path.join(folder, context, name + ".png")
        if os.path.isfile(path):
            return path
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--theme", default="/usr/share/icons/oxygen/base")
    args = parser.parse_args()

    names = table_names()
    missing = []
    for size in SIZES:
        target = os.path.join(ICONS, str(size))
        os.makedirs(target, exist_ok=True)
        wanted = set()
        for name in names:
            source = find_in_theme(args.theme, size, name)
            if not source:
                missing.append(f"{name} ({size} px)")
                continue
            shutil.copyfile(source, os.path.join(target, name + ".png"))
            wanted.add(name + ".png")
        for old in os.listdir(target):
            if old.endswith(".png") and old not in wanted:
                os.remove(os.path.join(target, old))
    if missing:
        sys.exit("not in the theme: " + ", ".join(missing))

    lines = ['<!DOCTYPE RCC>', '<!-- Written by tools/iconpick/pick_icons.py from the table in Icons.cpp. -->',
             '<RCC version="1.0">', '<qresource prefix="/kit/icons">']
    for size in SIZES:
        for name in names:
            lines.append(f'  <file alias="{size}/{name}.png">../../resources/icons/{size}/{name}.png</file>')
    lines += ['</qresource>', '</RCC>', '']
    with open(QRC, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"{len(names)} icons at {', '.join(map(str, SIZES))} px")


if __name__ == "__main__":
    main()
