#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes the seed corpora under fuzz/corpus/ from the project's own inputs:
# the bundled example, the YAML texts and scalars that the unit tests use
# (their C++ string literals), and a few emitter programs and Base64 texts
# made here, one folder per target under the folder given (by default
# fuzz/corpus). The committed seeds are these inputs minimised by coverage:
#   fuzz/make_corpus.py build/fuzz/seeds
#   build/fuzz/fuzz/TARGET_fuzz -merge=1 fuzz/corpus/TARGET build/fuzz/seeds/TARGET
import hashlib
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "fuzz", "corpus")

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"',
           "'": "'", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?"}


def unescape(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "01234567" and re.match(r"[0-7]{1,3}", body[i + 1:]):
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8", "replace")
            i += 2 + n
        else:
            out += ESCAPES.get(e, e).encode()
            i += 2
    return bytes(out)


def literals(path):
    """The string literals of a C++ file, adjacent ones joined."""
    text = open(path, encoding="utf-8").read()
    text = re.sub(r"//[^\n]*", "", text)
    # Skip raw strings and includes.
    text = re.sub(r'#include[^\n]*', "", text)
    found = []
    last_end = -1
    for m in LITERAL.finditer(text):
        try:
            value = unescape(m.group(1))
        except (AttributeError, ValueError, IndexError):
            continue
        gap = text[last_end:m.start()] if last_end >= 0 else None
        if gap is not None and gap.strip() == "" and found:
            found[-1] += value
        else:
            found.append(value)
        last_end = m.end()
    return found


def write(target, data):
    folder = os.path.join(OUT, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def yaml_like(data):
    return any(ch in data for ch in b":-[]{}#&*!|>'\"?\n%") and len(data) <= 4000


def main():
    tests = os.path.join(ROOT, "tests")
    yaml_texts = set()
    scalars = set()
    with open(os.path.join(ROOT, "examples", "config.yaml"), "rb") as f:
        yaml_texts.add(f.read())
    for sub in ("reader", "parser", "node", "emitter", "graph"):
        for name in sorted(os.listdir(os.path.join(tests, sub))):
            if not name.endswith(".cpp"):
                continue
            for value in literals(os.path.join(tests, sub, name)):
                if yaml_like(value):
                    yaml_texts.add(value)
                elif 0 < len(value) <= 64 and sub == "node":
                    scalars.add(value)
    for value in literals(os.path.join(tests, "node", "convert_test.cpp")):
        if len(value) <= 64:
            scalars.add(value)
    for data in sorted(yaml_texts):
        write("parse_events", data)
        write("load_dump", data)
        write("fyaml_events", data)
        # The first byte picks compact or pretty JSON and a report's mark.
        write("json_report", bytes([len(data) % 256]) + data)
    for data in sorted(scalars):
        write("node_convert", data)

    # Base64: texts of every padding, a malformed one, and raw bytes.
    for data in (b"", b"TWFu", b"TWE=", b"TQ==", b"TWFuTWE=", b"TW=u",
                 b"TWFu\n", b"A", bytes(range(48))):
        write("base64", data)

    # Emitter programs in the opcodes of emitter_ops_fuzz.cpp: 0-29 pick a
    # manipulator, 30 and up a value, record or setting.
    (AUTO, KIND_TAG, NEWLINE, UTF8, ASCII, SQ, DQ, LITERAL_, YESNO, TRUEFALSE,
     ONOFF, UPPER, LOWER, CAMEL, LONG, SHORT, DEC, HEX, OCT, BEGIN_DOC,
     END_DOC, BEGIN_SEQ, END_SEQ, FLOW, BLOCK, BEGIN_MAP, END_MAP, KEY, VALUE,
     LONG_KEY) = range(30)
    (STRING, BOOL, LL, ULL, INT_SHORT, DOUBLE, FLOAT, SPECIAL, CHAR, NULL,
     NULLPTR, BINARY, ALIAS, ANCHOR, TAG, COMMENT, INDENT, PRECISION, SETTING,
     NODE) = range(30, 50)

    def s(text):
        text = text.encode()
        return bytes([STRING, len(text)]) + text

    programs = [
        bytes([BEGIN_MAP]) + s("name") + s("treeloom") + s("tags") +
        bytes([FLOW, BEGIN_SEQ]) + s("yaml") + s("c++") + bytes([END_SEQ, END_MAP]),
        bytes([BEGIN_SEQ, ANCHOR, 0]) + s("x") + bytes([ALIAS, 0, END_SEQ]),
        bytes([FLOW, BEGIN_MAP, LONG_KEY]) + s("k") + s("v") + bytes([END_MAP]),
        bytes([BEGIN_SEQ, LITERAL_]) + s("line\nline2\n") + bytes([SQ]) +
        s("it's") + bytes([DQ]) + s("tab\there") + bytes([END_SEQ]),
        bytes([BEGIN_SEQ, BOOL, 1, YESNO, BOOL, 0, UPPER, BOOL, 1, HEX, LL]) +
        struct.pack("<q", -31) + bytes([OCT, ULL]) + struct.pack("<Q", 8) +
        bytes([DOUBLE]) + struct.pack("<d", 0.1) + bytes([FLOAT]) +
        struct.pack("<f", 3.5) + bytes([SPECIAL, 0, SPECIAL, 2, CHAR, ord("a"),
                                         CHAR, ord(":"), NULL, NULLPTR, END_SEQ]),
        bytes([BEGIN_MAP, TAG, 3, 3]) + b"str" + s("k") + bytes([TAG, 0, 5]) +
        b"tag:x" + s("v") + bytes([COMMENT, 4]) + b"note" + bytes([END_MAP]),
        bytes([BEGIN_DOC]) + s("a") + bytes([END_DOC, BEGIN_DOC, BINARY, 3]) +
        b"\x00\x01\x02" + bytes([END_DOC]),
        bytes([INDENT, 4, BEGIN_SEQ, BEGIN_MAP]) + s("a") +
        bytes([BEGIN_SEQ]) + s("b") + bytes([END_SEQ, END_MAP, END_SEQ]),
        bytes([SETTING, 6, 3, SETTING, 9, 3, PRECISION, 1, 5, BEGIN_SEQ,
               DOUBLE]) + struct.pack("<d", 3.14159265) +
        bytes([NODE, 2]) + b"xy" + bytes([0, END_SEQ]),
        bytes([BEGIN_MAP, BEGIN_SEQ]) + s("k") + bytes([END_SEQ, BEGIN_MAP]) +
        s("a") + s("b") + bytes([END_MAP, END_MAP]),
        bytes([ASCII]) + s("caf\u00e9 \u2603") + bytes([NEWLINE, KIND_TAG]) +
        s("x"),
    ]
    for program in programs:
        write("emitter_ops", program)

    # Node programs in the opcodes of node_ops_fuzz.cpp (each byte modulo
    # 16, then its operands): 0 new node, 1 assign a text, 2 assign a node,
    # 3 push_back, 4 changing lookup, 5 changing lookup assigned a text,
    # 6 const lookup, 7 remove, 8 force_insert, 9 drop, 10 copy, 11 move or
    # swap, 12 iterate (a byte per element: below 64 assigns through it,
    # below 224 runs a step). Texts are indexes into a, b, c, 0, 1, 2, 01, x.
    (NEW, TEXT, ASSIGN, PUSH, GET, SET, CONST_GET, REMOVE, INSERT, DROP, COPY,
     SWAP, ITERATE) = range(13)
    NONE, NULL_, SEQ, MAP, SCALAR, UNDEFINED = range(6)
    node_programs = [
        # A map filled by lookups, iterated while lookups add and find keys.
        bytes([NEW, 0, MAP, SET, 0, 1, 0, 0, 4, SET, 0, 1, 0, 1, 5,
               ITERATE, 0, 100, GET, 0, 2, 0, 2, 100, CONST_GET, 0, 3, 0, 1]),
        # Three graphs joined one into the next, the first two dropped.
        bytes([NEW, 1, SEQ, PUSH, 1, 0x80, 0, NEW, 2, MAP, GET, 2, 4, 0, 0,
               ASSIGN, 4, 1, NEW, 3, MAP, GET, 3, 5, 0, 1, ASSIGN, 5, 2,
               PUSH, 1, 0x80, 1, DROP, 2, DROP, 1, DROP, 4,
               CONST_GET, 3, 0, 0, 1]),
        # A sequence grown one past its end, then turned into a map.
        bytes([NEW, 0, SEQ, SET, 0, 1, 0, 3, 0, SET, 0, 1, 0, 4, 1,
               SET, 0, 1, 0, 2, 2]),
        # Lookups in a missing key's value define it once assigned.
        bytes([GET, 0, 1, 0, 0, SET, 1, 2, 0, 1, 4, GET, 0, 3, 0, 0,
               GET, 3, 4, 0, 1, TEXT, 4, 5]),
        # A sequence holding itself, copied and iterated.
        bytes([NEW, 0, SEQ, PUSH, 0, 0, COPY, 1, 0, 1,
               ITERATE, 0, 100, DROP, 0, 100, PUSH, 1, 0x80, 2]),
        # Duplicate keys, removal, swapped handles.
        bytes([NEW, 0, MAP, NEW, 1, SCALAR, 7, INSERT, 0, 1, 0,
               INSERT, 0, 1, 0, REMOVE, 0, 0, 0, SWAP, 0, 1, 0]),
    ]
    for program in node_programs:
        write("node_ops", program)


if __name__ == "__main__":
    sys.exit(main())
