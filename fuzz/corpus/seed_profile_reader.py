#!/usr/bin/env python3
"""Writes seeds for profile_reader_fuzz from the INI vectors: one input per
call of each case, laid out as the target reads it (section, key, value or
default, each ended as FuzzedDataProvider ends a string, then the file).

    fuzz/corpus/seed_profile_reader.py tests/data/ini-vectors OUT_DIR

fuzz/corpus/README.md says how they become the kept seeds.
"""

import json
import pathlib
import sys


def ended(text: bytes) -> bytes:
    # A backslash stands doubled; a backslash before any other byte ends the text.
    return text.replace(b"\\", b"\\\\") + b"\\;"


def seeds(vectors: pathlib.Path):
    for case in sorted(vectors.glob("*/case.json")):
        vector = json.loads(case.read_text())
        file = bytes.fromhex(vector["input"] or "")
        for index, call in enumerate(vector["calls"]):
            third = call.get("default", call.get("value", ""))
            fields = (call["section"], call["key"], third)
            data = b"".join(ended(bytes.fromhex(f)) for f in fields) + file
            yield f"{case.parent.name}.{index}", data


def main() -> None:
    vectors, out = map(pathlib.Path, sys.argv[1:3])
    out.mkdir(parents=True, exist_ok=True)
    for name, data in seeds(vectors):
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
