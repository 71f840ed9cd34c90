#!/usr/bin/env python3
"""Independent check of compact JSON text, one value per line.

Usage: json_form_check.py [--all-bad] FILE

Each line is parsed with the standard json module; object keys must be
unique and in ascending order of their UTF-8 bytes at every level. The value
is then written again by the writer below (integers stay integers, floats
stay floats: 3 and 3.0 differ) and must give the line's bytes exactly.
"""
import decimal
import json
import sys


class FormError(Exception):
    pass


def pairs_hook(pairs):
    keys = [k for k, _ in pairs]
    if len(set(keys)) != len(keys):
        raise FormError("repeated key in %r" % keys)
    encoded = [k.encode("utf-8") for k in keys]
    if encoded != sorted(encoded):
        raise FormError("keys out of byte order: %r" % keys)
    return dict(pairs)


def refuse_constant(name):
    raise FormError("non-finite number " + name)


ESCAPES = {'"': '\\"', "\\": "\\\\", "\b": "\\b", "\t": "\\t", "\n": "\\n", "\f": "\\f", "\r": "\\r"}


def write_string(s):
    out = ['"']
    for ch in s:
        if ch in ESCAPES:
            out.append(ESCAPES[ch])
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def write_float(x):
    sign = "-" if str(x).startswith("-") else ""
    x = abs(x)
    if x == 0:
        return sign + "0.0"
    d = decimal.Decimal(repr(x))
    _, digits, exp = d.as_tuple()
    digits = list(digits)
    while len(digits) > 1 and digits[-1] == 0:
        digits.pop()
        exp += 1
    n = len(digits)
    k = n + exp  # value = 0.d1...dn * 10**k
    ds = "".join(map(str, digits))
    if 0 <= k - n and k <= 16:
        body = ds + "0" * (k - n) + ".0"
    elif 0 < k <= 16:
        body = ds[:k] + "." + ds[k:]
    elif -5 < k <= 0:
        body = "0." + "0" * (-k) + ds
    else:
        body = ds[0] + ("." + ds[1:] if n > 1 else "") + "e" + str(k - 1)
    return sign + body


def write(v):
    if v is None:
        return "null"
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return write_float(v)
    if isinstance(v, str):
        return write_string(v)
    if isinstance(v, list):
        return "[" + ",".join(write(e) for e in v) + "]"
    if isinstance(v, dict):
        items = sorted(v.items(), key=lambda kv: kv[0].encode("utf-8"))
        return "{" + ",".join(write_string(k) + ":" + write(e) for k, e in items) + "}"
    raise FormError("unexpected value %r" % (v,))


def main(path, all_bad=False):
    sys.setrecursionlimit(100000)
    bad = 0
    count = 0
    with open(path, "rb") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip(b"\n")
            if not line:
                continue
            count += 1
            try:
                text = line.decode("utf-8")
                value = json.loads(text, object_pairs_hook=pairs_hook, parse_constant=refuse_constant)
                again = write(value).encode("utf-8")
                if again != line:
                    raise FormError("rewritten text differs:\n  %s\n  %s" % (line[:300], again[:300]))
            except (FormError, ValueError) as e:
                bad += 1
                print("line %d: %s" % (number, e), file=sys.stderr)
    print("%d values, %d bad" % (count, bad))
    if count == 0:
        return 1
    if all_bad:
        return 0 if bad == count else 1
    return 1 if bad else 0


if __name__ == "__main__":
    # --all-bad: succeed only when every line is refused (a test of the checker).
    args = sys.argv[1:]
    sys.exit(main(args[-1], all_bad="--all-bad" in args))
