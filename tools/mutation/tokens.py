"""The tokenizer: C++ source as identifiers, numbers, literals and punctuators.

Comments and preprocessor lines give no tokens and literals are one token each, so no
operator can ever reach into them.
"""

import dataclasses


@dataclasses.dataclass
class Tok:
    kind: str  # id, num, str, chr, op
    text: str
    start: int
    end: int
    line: int  # 1-based


PUNCTUATORS = sorted(
    "<=> <<= >>= ->* ... :: -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= .* ## "
    "{ } [ ] ( ) ; : , . ? ~ ! + - * / % ^ & | = < > #".split(),
    key=len, reverse=True)

STRING_PREFIXES = {"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"}


def _skip_quoted(src, i, quote):
    """Index after the literal whose opening quote is at i."""
    j = i + 1
    while j < len(src):
        c = src[j]
        if c == "\\":
            j += 2
            continue
        if c == quote or c == "\n":
            return j + 1
        j += 1
    return len(src)


def _skip_raw(src, i):
    """Index after the raw string whose quote is at i: R"delim( ... )delim"."""
    open_paren = src.find("(", i + 1)
    if open_paren < 0:
        return len(src)
    delim = src[i + 1:open_paren]
    close = src.find(")" + delim + '"', open_paren + 1)
    return len(src) if close < 0 else close + len(delim) + 2


def _suffix_end(src, j):
    # A user-defined literal's suffix ("NOPE"sv) belongs to the literal.
    while j < len(src) and (src[j].isalnum() or src[j] == "_"):
        j += 1
    return j


def tokenize(src):
    toks = []
    i, n, line = 0, len(src), 1
    at_line_start = True
    while i < n:
        c = src[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and src.startswith("\n", i + 1):
            i += 2
            line += 1
            continue
        if src.startswith("//", i):
            j = src.find("\n", i)
            i = n if j < 0 else j
            continue
        if src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += src.count("\n", i, j)
            i = j
            continue
        if c == "#" and at_line_start:
            # A directive runs to the end of its logical line.
            j = i
            while True:
                k = src.find("\n", j)
                if k < 0:
                    j = n
                    break
                if src[k - 1] == "\\" or src[k - 2:k] == "\\\r":
                    line += 1
                    j = k + 1
                    continue
                j = k
                break
            i = j
            continue
        at_line_start = False
        start, start_line = i, line
        if c.isalpha() or c == "_":
            j = i + 1
            while j < n and (src[j].isalnum() or src[j] == "_"):
                j += 1
            word = src[i:j]
            if j < n and src[j] == '"' and word in STRING_PREFIXES:
                end = _skip_raw(src, j) if word.endswith("R") else _skip_quoted(src, j, '"')
                end = _suffix_end(src, end)
                line += src.count("\n", j, end)
                toks.append(Tok("str", src[start:end], start, end, start_line))
                i = end
                continue
            if j < n and src[j] == "'" and word in ("L", "u", "U", "u8"):
                end = _suffix_end(src, _skip_quoted(src, j, "'"))
                toks.append(Tok("chr", src[start:end], start, end, start_line))
                i = end
                continue
            toks.append(Tok("id", word, start, j, start_line))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and src[i + 1].isdigit()):
            # A preprocessing number: digits, letters, dots, digit separators and the
            # signs of exponents.
            j = i + 1
            while j < n:
                d = src[j]
                if d in "eEpP" and j + 1 < n and src[j + 1] in "+-":
                    j += 2
                elif d.isalnum() or d in "._":
                    j += 1
                elif d == "'" and j + 1 < n and src[j + 1].isalnum():
                    j += 2
                else:
                    break
            toks.append(Tok("num", src[i:j], start, j, start_line))
            i = j
            continue
        if c == '"':
            end = _suffix_end(src, _skip_quoted(src, i, '"'))
            toks.append(Tok("str", src[i:end], start, end, start_line))
            i = end
            continue
        if c == "'":
            end = _suffix_end(src, _skip_quoted(src, i, "'"))
            toks.append(Tok("chr", src[i:end], start, end, start_line))
            i = end
            continue
        for p in PUNCTUATORS:
            if src.startswith(p, i):
                toks.append(Tok("op", p, start, i + len(p), start_line))
                i += len(p)
                break
        else:
            toks.append(Tok("op", c, start, i + 1, start_line))
            i += 1
    return toks
