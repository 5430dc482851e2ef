#!/usr/bin/env python3
"""How many plausible small faults do the fast test tiers catch?

The working tree as it is (tracked and untracked files that git does not ignore, edits
included) is copied to a scratch folder and built there once. Then one small fault at a
time is written into an engine source of the copy, the test programs are rebuilt and run,
and the source is put back. A mutant the tests fail on (or hang on) is caught; one they
pass is a survivor: a place where a slip of that kind would go unnoticed.

  tools/mutation_sample.py --seed 1 --count 40          sample, build, run, report
  tools/mutation_sample.py --seed 1 --count 40 --list   only show the mutants it would try
  tools/mutation_sample.py --only 3f2a91c0 --keep       one mutant again, copy left mutated
  tools/mutation_sample.py --self-test                  check the tokenizer and the operators

The developer's tree is only read. The score is a measure, not a gate: the exit status is
0 whatever it is (2 when nothing could be measured, for example a copy whose unmutated
tests already fail).

The faults are found by a tokenizer, not a C++ parser: comments, string and character
literals and preprocessor lines are never touched, template brackets are told apart from
relations by what they enclose, and a site whose mutant does not compile costs one build
and is replaced by another from the same area.
"""

import argparse
import collections
import dataclasses
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# ---------------------------------------------------------------------------
# Areas

AREAS = ["configuration", "core", "content", "simulation", "presentation", "input", "overlay"]

# The no-data banner and the 2D stage that draws it sit in the frame node but are drawing
# code, so they count with the presentation.
BANNER_FUNCTIONS = {"DrawNoDataScreen", "OutputStage"}


def area_of(path, function):
    folder = path.split("/", 1)[0]
    if folder == "core":
        return "configuration"  # configuration, numbers, errors and logs, the global tables
    if path == "engine/frame.cpp" and function in BANNER_FUNCTIONS:
        return "presentation"
    if path == "engine/world_frame.cpp":
        return "presentation"  # the world frame: what is drawn, in which order, at what rate
    if folder == "engine":
        return "core"
    if path == "presentation/input.cpp":
        return "input"
    if folder in ("content", "simulation", "presentation", "overlay"):
        return folder
    return None


def is_mutable_source(path):
    # Sources only: a mutated header recompiles most of the engine and the tests twice per
    # mutant, which would cost more than the whole rest of a sample.
    return path.endswith(".cpp") and area_of(path, None) is not None


# ---------------------------------------------------------------------------
# Tokens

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


# ---------------------------------------------------------------------------
# Structure the operators need: template brackets, bracket pairs, brace kinds, functions

# Words after which a '-' is unary and a '(' group is not a call.
NOT_OPERAND = {"return", "case", "throw", "else", "do", "co_return", "co_yield", "new", "delete",
               "sizeof", "alignof", "typeid", "and", "or", "not", "goto", "if", "while", "for",
               "switch", "catch", "decltype", "operator", "template", "typename", "static_assert"}
RELATIONS = {"<", "<=", ">", ">=", "==", "!="}
TEMPLATE_FOLLOW = {"(", "::", "{", ")", ",", ";", ">", ">>", "&", "*", "&&", "...", "[", "="}


class Model:
    """One source file as the operators see it."""

    def __init__(self, src):
        self.src = src
        self.toks = tokenize(src)
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", src)]
        self.pair = self._pair_brackets()
        self.template = self._mark_templates()
        self.context, self.functions = self._brace_contexts()

    # Bracket pairs ((), [], {}) by token index, both ways.
    def _pair_brackets(self):
        pair, stack = {}, []
        for i, t in enumerate(self.toks):
            if t.kind != "op":
                continue
            if t.text in ("(", "[", "{"):
                stack.append(i)
            elif t.text in (")", "]", "}"):
                # An unbalanced file pairs what it can.
                while stack and self.toks[stack[-1]].text != {")": "(", "]": "[", "}": "{"}[t.text]:
                    stack.pop()
                if stack:
                    j = stack.pop()
                    pair[i], pair[j] = j, i
        return pair

    def _template_close(self, i):
        """Index of the '>' closing a template argument list opened at i, else None."""
        toks, depth, j = self.toks, 1, i + 1
        while j < len(toks) and j < i + 80:
            t = toks[j]
            if t.kind in ("id", "num"):
                pass
            elif t.text in ("(", "["):
                if j not in self.pair:
                    return None
                j = self.pair[j]  # sizeof(...), decltype(...), array bounds: anything goes
            elif t.text == "<":
                depth += 1
            elif t.text == ">":
                depth -= 1
                if depth == 0:
                    break
            elif t.text == ">>":
                depth -= 2
                if depth <= 0:
                    break
            elif t.text not in ("::", ",", "*", "&", "..."):
                return None
            j += 1
        else:
            return None
        after = toks[j + 1] if j + 1 < len(toks) else None
        if after is None or after.kind == "id" or after.text in TEMPLATE_FOLLOW:
            return j
        return None

    def _mark_templates(self):
        marked = set()
        for i, t in enumerate(self.toks):
            if t.text != "<" or i == 0:
                continue
            p = self.toks[i - 1]
            if p.text == "operator":
                marked.add(i)  # operator< is a name, not a relation
                continue
            if not (p.kind == "id" and (p.text == "template" or p.text not in NOT_OPERAND)):
                continue
            close = self._template_close(i)
            if close is not None:
                marked.update((i, close))
        for i, t in enumerate(self.toks):
            if t.text in RELATIONS and i > 0 and self.toks[i - 1].text == "operator":
                marked.add(i)
        return marked

    def _head(self, i):
        """Tokens of the statement or declaration head that ends before index i."""
        j = i - 1
        while j >= 0:
            t = self.toks[j]
            if t.text in (";", "{", "}"):
                break
            if t.text in (")", "]") and j in self.pair:
                j = self.pair[j]
            j -= 1
        return self.toks[j + 1:i]

    def _brace_kind(self, i, enclosing):
        if enclosing == "init":
            return "init"
        if i == 0:
            return "block"
        p = self.toks[i - 1]
        if p.text in (")", "]", ";", "{", "}", ":", "const", "noexcept", "override", "final",
                      "mutable", "else", "do", "try"):
            return "block"  # a function, control or lambda body, or a bare block
        if p.kind in ("id", "str") or (p.text == ">" and (i - 1) in self.template):
            head = [t.text for t in self._head(i)]
            if "namespace" in head or (p.kind == "str" and "extern" in head):
                return "namespace"
            if any(w in head for w in ("struct", "class", "union", "enum")):
                return "class"
            if "->" in head and ")" in head:
                return "block"  # trailing return type of a lambda or function
            return "init"
        return "init"

    def _function_name(self, i):
        j = i - 1
        while j >= 0 and self.toks[j].text in ("const", "noexcept", "override", "final", "mutable"):
            j -= 1
        if j >= 0 and self.toks[j].text != ")":
            # A trailing return type: back to the parameter list.
            k = j
            while k >= 0 and self.toks[k].text not in ("->", ";", "{", "}"):
                k -= 1
            if k >= 1 and self.toks[k].text == "->":
                j = k - 1
        if j < 0 or self.toks[j].text != ")" or j not in self.pair:
            return "?"
        k = self.pair[j] - 1
        if k >= 0 and self.toks[k].kind == "id":
            return self.toks[k].text
        if k >= 1 and self.toks[k - 1].text == "operator":
            return "operator" + self.toks[k].text
        return "?"

    def _brace_contexts(self):
        context = [None] * len(self.toks)
        functions = []
        stack = []  # (kind, index, function name or None)
        for i, t in enumerate(self.toks):
            enclosing = stack[-1][0] if stack else "file"
            context[i] = enclosing
            if t.text == "{":
                kind = self._brace_kind(i, enclosing)
                name = None
                if kind == "block" and enclosing in ("file", "namespace", "class"):
                    name = self._function_name(i)
                stack.append((kind, i, name))
            elif t.text == "}" and stack:
                kind, opened, name = stack.pop()
                if name is not None:
                    functions.append((name, self.toks[opened].line, t.line))
        return context, functions

    # Helpers for the operators.

    def function_at(self, line):
        best = None
        for name, first, last in self.functions:
            if first <= line <= last and (best is None or first >= best[1]):
                best = (name, first)
        return best[0] if best else None

    def line_text(self, line):
        a = self.line_starts[line - 1]
        b = self.src.find("\n", a)
        return self.src[a:] if b < 0 else self.src[a:b]

    def first_on_line(self, i):
        a = self.line_starts[self.toks[i].line - 1]
        return self.src[a:self.toks[i].start].strip() == ""

    def last_on_line(self, i):
        return i + 1 >= len(self.toks) or self.toks[i + 1].line > self.toks[i].line

    def operand_end(self, i):
        """Whether token i can end an operand, which makes a following '-' binary."""
        if i < 0:
            return False
        t = self.toks[i]
        if t.kind in ("num", "str", "chr"):
            return True
        if t.kind == "id":
            return t.text not in NOT_OPERAND
        return t.text in (")", "]")

    def is_relation(self, i):
        return self.toks[i].text in RELATIONS and i not in self.template


# ---------------------------------------------------------------------------
# Operators

@dataclasses.dataclass
class Mutant:
    path: str
    start: int
    end: int
    replacement: str
    op: str
    detail: str
    line: int = 0
    function: str = None
    area: str = None
    original: str = ""
    mutated: str = ""

    @property
    def id(self):
        key = f"{self.path}\0{self.start}\0{self.end}\0{self.op}\0{self.replacement}"
        return hashlib.sha1(key.encode()).hexdigest()[:8]

    def sort_key(self):
        return (self.path, self.start, self.end, self.op, self.replacement)


FLIP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}

# Rounding calls and the neighbour a slip would pick instead.
ROUNDING = {"RoundToInt32": "CeilToInt32", "CeilToInt32": "RoundToInt32", "RoundPixel": "CeilToInt32"}
STD_ROUNDING = {"floor": "ceil", "ceil": "floor", "round": "trunc", "trunc": "round",
                "nearbyint": "trunc", "rint": "trunc", "lround": "lrint", "llround": "llrint"}

# Before a left operand these bind looser than '-', so the operand really is the left side.
LOOSER_BEFORE = {"(", "[", ",", "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=",
                 "return", "?", ":", "{", ";", "<", ">", "<=", ">=", "==", "!=", "&&", "||", "<<",
                 ">>", "&", "|", "^"}
TIGHTER_AFTER = {"*", "/", "%", ".", "->", "[", "(", "++", "--", "::", ".*", "->*"}

DROP_FORBIDDEN_FIRST = {
    "return", "break", "continue", "goto", "throw", "if", "for", "while", "switch", "else", "do",
    "case", "default", "try", "catch", "co_return", "static_assert", "using", "typedef",
    "namespace", "template", "const", "constexpr", "consteval", "constinit", "static", "auto",
    "extern", "inline", "struct", "class", "enum", "union", "volatile", "thread_local",
    "register", "int", "unsigned", "signed", "char", "short", "long", "float", "double", "bool",
    "void", "delete", "FAULT_MARK", "friend", "public", "private", "protected"}
ASSIGNMENTS = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
INT_LITERAL = re.compile(r"^(0[xX][0-9a-fA-F]+|0[bB][01]+|0|[1-9][0-9]*)([uUlLzZ]*)$")


def _skipped_line(text):
    return "FAULT_MARK" in text or "static_assert" in text


class Finder:
    def __init__(self, path, src):
        self.path = path
        self.m = Model(src)
        self.out = []

    def add(self, start, end, replacement, op, detail):
        self.out.append(Mutant(self.path, start, end, replacement, op, detail))

    def find(self):
        m = self.m
        for i, t in enumerate(m.toks):
            if _skipped_line(m.line_text(t.line)):
                continue
            self.relational(i, t)
            self.bound(i, t)
            self.arithmetic(i, t)
            self.rounding(i, t)
            self.logical(i, t)
            self.drop(i, t)
        return self.finish()

    def relational(self, i, t):
        if t.kind == "op" and self.m.is_relation(i):
            self.add(t.start, t.end, FLIP[t.text], "relational", f"{t.text} -> {FLIP[t.text]}")

    def bound(self, i, t):
        if t.kind != "num":
            return
        lit = INT_LITERAL.match(t.text)
        if not lit:
            return
        m, toks = self.m, self.m.toks
        prev = toks[i - 1] if i > 0 else None
        nxt = toks[i + 1] if i + 1 < len(toks) else None
        in_relation = (
            (prev is not None and m.is_relation(i - 1))
            or (nxt is not None and m.is_relation(i + 1))
            or (prev is not None and prev.text == "-" and not m.operand_end(i - 2)
                and i >= 2 and m.is_relation(i - 2)))
        # An array bound in a declaration: Type name[N].
        array_bound = (
            prev is not None and prev.text == "[" and nxt is not None and nxt.text == "]"
            and i >= 3 and toks[i - 2].kind == "id" and toks[i - 2].text not in NOT_OPERAND
            and (toks[i - 3].kind == "id" and toks[i - 3].text not in NOT_OPERAND
                 or toks[i - 3].text in ("*", "&", ">")))
        if not (in_relation or array_bound):
            return
        digits, suffix = lit.group(1), lit.group(2)
        value = int(digits, 0) if not digits.lower().startswith("0b") else int(digits[2:], 2)
        where = "array bound" if array_bound and not in_relation else "bound"
        # Below zero only where a minus sign can stand: not unsigned, not a bound, not
        # right after another sign.
        no_minus = "u" in suffix.lower() or array_bound or (prev is not None and prev.text in ("+", "-"))
        for delta in (1, -1):
            v = value + delta
            if v < 0 and no_minus:
                continue
            if digits[:2].lower() == "0x":
                body = digits[2:]
                text = format(abs(v), "X" if any(ch in "ABCDEF" for ch in body) else "x")
                text = ("-" if v < 0 else "") + digits[:2] + text.zfill(len(body))
            elif digits[:2].lower() == "0b":
                text = ("-" if v < 0 else "") + digits[:2] + format(abs(v), "b")
            else:
                text = str(v)
            self.add(t.start, t.end, text + suffix, "bound", f"{where} {t.text} -> {text + suffix}")

    def arithmetic(self, i, t):
        m, toks = self.m, self.m.toks
        if t.kind != "op" or t.text not in ("+", "-", "+=", "-="):
            return
        prev = toks[i - 1] if i > 0 else None
        nxt = toks[i + 1] if i + 1 < len(toks) else None
        if nxt is None:
            return
        if t.text in ("+=", "-="):
            if nxt.kind != "str":
                other = "-=" if t.text == "+=" else "+="
                self.add(t.start, t.end, other, "sign", f"{t.text} -> {other}")
            return
        if m.operand_end(i - 1):
            if prev.kind in ("str", "chr") or nxt.kind in ("str", "chr"):
                return  # text being joined, not arithmetic
            other = "-" if t.text == "+" else "+"
            self.add(t.start, t.end, other, "sign", f"{t.text} -> {other}")
            if t.text == "-":
                self.swap(i)
        elif t.text == "-" and (nxt.kind in ("id", "num") or nxt.text == "("):
            if prev is not None and prev.text == "operator":
                return
            self.add(t.start, t.end, "", "unary-minus", "unary minus dropped")

    def _operand_back(self, j):
        """First token index of the postfix expression that ends at token j, else None."""
        m, toks = self.m, self.m.toks
        if j < 0:
            return None
        t = toks[j]
        if t.text == ")" and j in m.pair:
            k = m.pair[j]
            p = k - 1
            if p >= 0 and ((toks[p].kind == "id" and toks[p].text not in NOT_OPERAND)
                           or toks[p].text in (")", "]") or (toks[p].text == ">" and p in m.template)):
                return self._operand_back(p)  # a call: the callee comes first
            return k  # a parenthesised group
        if t.text == "]" and j in m.pair:
            k = m.pair[j]
            return self._operand_back(k - 1) if m.operand_end(k - 1) else None
        if t.text == ">" and j in m.template:
            k = j - 1
            depth = 1
            while k >= 0 and depth:
                if toks[k].text == ">" and k in m.template:
                    depth += 1
                elif toks[k].text == "<" and k in m.template:
                    depth -= 1
                k -= 1
            return self._operand_back(k) if depth == 0 else None
        if t.kind == "id" and t.text not in NOT_OPERAND:
            p = j - 1
            if p >= 1 and toks[p].text in (".", "->", "::") and m.operand_end(p - 1):
                return self._operand_back(p - 1)
            if p >= 0 and toks[p].text == "::":
                return p
            return j
        if t.kind in ("num", "str", "chr"):
            return j
        return None

    def _operand_forward(self, j):
        """Last token index of the postfix expression that starts at token j, else None."""
        m, toks = self.m, self.m.toks
        if j >= len(toks):
            return None
        t = toks[j]
        if t.kind in ("num", "str", "chr"):
            end = j
        elif t.kind == "id" and t.text not in NOT_OPERAND:
            end = j
        elif t.text == "(" and j in m.pair:
            end = m.pair[j]
            after = toks[end + 1] if end + 1 < len(toks) else None
            if after is not None and (after.kind in ("id", "num") or after.text == "("):
                return None  # a C-style cast, not a group
        else:
            return None
        while end + 1 < len(toks):
            n = toks[end + 1]
            if n.text == "<" and (end + 1) in m.template:
                k, depth = end + 2, 1
                while k < len(toks) and depth:
                    if toks[k].text == "<" and k in m.template:
                        depth += 1
                    elif toks[k].text in (">", ">>") and k in m.template:
                        depth -= 1 if toks[k].text == ">" else 2
                    k += 1
                end = k - 1
            elif n.text in ("(", "[") and (end + 1) in m.pair:
                end = m.pair[end + 1]
            elif n.text in (".", "->", "::") and end + 2 < len(toks) and toks[end + 2].kind == "id":
                end += 2
            else:
                break
        return end

    def swap(self, i):
        m, toks, src = self.m, self.m.toks, self.m.src
        left = self._operand_back(i - 1)
        right_end = self._operand_forward(i + 1)
        if left is None or right_end is None or left == 0:
            return
        before = toks[left - 1]
        if before.text not in LOOSER_BEFORE:
            return
        if before.text in ("&", "*") and not m.operand_end(left - 2):
            return  # address-of or dereference: part of the left operand
        if right_end + 1 < len(toks) and toks[right_end + 1].text in TIGHTER_AFTER:
            return
        a = src[toks[left].start:toks[i - 1].end]
        b = src[toks[i + 1].start:toks[right_end].end]
        if a == b or "\n" in a or "\n" in b:
            return
        middle = src[toks[i - 1].end:toks[i + 1].start]
        self.add(toks[left].start, toks[right_end].end, b + middle + a, "swap", "a - b -> b - a")

    def rounding(self, i, t):
        m, toks = self.m, self.m.toks
        if t.kind != "id" or i + 1 >= len(toks) or toks[i + 1].text != "(":
            return
        prev = toks[i - 1] if i > 0 else None
        if t.text in ROUNDING:
            if prev is not None and (prev.text in (".", "->", "::", "~") or
                                     (prev.kind == "id" and prev.text not in NOT_OPERAND)):
                return  # a member, or the function's own declaration
            new = ROUNDING[t.text]
        elif t.text in STD_ROUNDING:
            if not (prev is not None and prev.text == "::" and i >= 2 and toks[i - 2].text == "std"):
                return
            new = STD_ROUNDING[t.text]
        else:
            return
        self.add(t.start, t.end, new, "rounding", f"{t.text} -> {new}")

    def logical(self, i, t):
        if t.kind != "op" or t.text not in ("&&", "||"):
            return
        src, m = self.m.src, self.m
        if t.text == "&&":
            tight_before = t.start > 0 and not src[t.start - 1].isspace()
            if tight_before or (i > 0 and (m.toks[i - 1].text in ("auto", "const")
                                           or (i - 1) in m.template)):
                return  # an rvalue reference, not a conjunction
        other = "||" if t.text == "&&" else "&&"
        self.add(t.start, t.end, other, "logical", f"{t.text} -> {other}")

    def _is_declaration(self, s, e):
        """Whether tokens s..e (the statement) declare something: a type then a name."""
        toks, m = self.m.toks, self.m
        j = s
        if toks[j].text == "::":
            j += 1
        if j > e or toks[j].kind != "id":
            return False
        j += 1
        while j <= e:
            t = toks[j]
            if t.text == "::" and j + 1 <= e and toks[j + 1].kind == "id":
                j += 2
            elif t.text == "<" and j in m.template:
                depth = 1
                j += 1
                while j <= e and depth:
                    if toks[j].text == "<" and j in m.template:
                        depth += 1
                    elif toks[j].text in (">", ">>") and j in m.template:
                        depth -= 1 if toks[j].text == ">" else 2
                    j += 1
            else:
                break
        while j <= e and toks[j].text in ("*", "&", "&&", "const"):
            j += 1
        return j <= e and toks[j].kind == "id"

    def drop(self, s, t):
        m, toks = self.m, self.m.toks
        if m.context[s] != "block" or not m.first_on_line(s) or s == 0:
            return
        if t.text in DROP_FORBIDDEN_FIRST or not (t.kind == "id" or t.text in ("++", "--", "*", "::")):
            return
        prev = toks[s - 1]
        if prev.text == ":":
            # A statement right after a case label may go; after anything else ':' ends a
            # ternary or an initialiser list.
            label_first = next(k for k in range(s - 1, -1, -1)
                               if k == 0 or toks[k - 1].line < toks[k].line)
            if toks[label_first].text not in ("case", "default"):
                return
        elif prev.text not in (";", "{", "}"):
            return
        e = s
        while e < len(toks) and toks[e].text != ";":
            if toks[e].text in ("(", "[") and e in m.pair:
                e = m.pair[e]
            elif toks[e].text in ("{", "}"):
                return  # a block or a braced initialiser: not a simple statement
            e += 1
        if e >= len(toks) or not m.last_on_line(e) or toks[e].line - t.line > 5:
            return
        body = toks[s:e]
        if any(x.text == "FAULT_MARK" for x in body) or self._is_declaration(s, e - 1):
            return
        top = []
        j = s
        while j < e:
            top.append(toks[j].text)
            j = m.pair[j] + 1 if toks[j].text in ("(", "[") and j in m.pair else j + 1
        if any(x in ASSIGNMENTS for x in top) or top[0] in ("++", "--") or top[-1] in ("++", "--"):
            kind = "assignment"
        elif toks[e - 1].text == ")":
            kind = "call"
        else:
            return
        a = m.line_starts[t.line - 1]
        last_line = toks[e].line
        b = m.line_starts[last_line] if last_line < len(m.line_starts) else len(m.src)
        self.add(a, b, "", "drop", f"{kind} statement dropped")

    def finish(self):
        m = self.m
        seen, result = set(), []
        for mu in self.out:
            key = mu.sort_key()
            if key in seen:
                continue
            seen.add(key)
            mu.line = m.src.count("\n", 0, mu.start) + 1
            mu.function = m.function_at(mu.line)
            mu.area = area_of(mu.path, mu.function)
            a = m.line_starts[mu.line - 1]
            end_line = m.src.count("\n", 0, max(mu.start, mu.end - 1)) + 1
            b = m.src.find("\n", m.line_starts[end_line - 1])
            b = len(m.src) if b < 0 else b
            mu.original = m.src[a:b]
            if mu.op == "drop":
                mu.mutated = ""
            else:
                mu.mutated = m.src[a:mu.start] + mu.replacement + m.src[mu.end:b]
            result.append(mu)
        result.sort(key=Mutant.sort_key)
        return result


def find_mutants(path, src):
    return Finder(path, src).find()


def apply(src, mu):
    return src[:mu.start] + mu.replacement + src[mu.end:]


# ---------------------------------------------------------------------------
# Drawing the sample

class Draw:
    """A shuffled queue per area (fixed by the seed), taken round-robin so every area gets
    its share; a replacement for a mutant that did not compile comes from the same area."""

    def __init__(self, mutants, seed, areas):
        rng = random.Random(seed)
        self.queues = {}
        for area in AREAS:
            if area in areas:
                q = sorted((mu for mu in mutants if mu.area == area), key=Mutant.sort_key)
                rng.shuffle(q)
                if q:
                    self.queues[area] = collections.deque(q)
        self.order = list(self.queues)
        rng.shuffle(self.order)

    def first(self, count):
        picked = []
        while (count <= 0 or len(picked) < count) and any(self.queues.values()):
            for area in self.order:
                if self.queues[area] and (count <= 0 or len(picked) < count):
                    picked.append(self.queues[area].popleft())
        return picked

    def replacement(self, area):
        if self.queues.get(area):
            return self.queues[area].popleft()
        for other in self.order:
            if self.queues[other]:
                return self.queues[other].popleft()
        return None


# ---------------------------------------------------------------------------
# The scratch copy, the build and the tiers

TIERS = {
    # tier: (test program, targets it needs built)
    "logic": ("tests/tessara_tests_logic", ["tessara_tests_logic"]),
    # The real tier also starts the engine binary itself.
    "real": ("tests/tessara_tests_real", ["tessara_tests_real", "tessara"]),
}


def log(message):
    print(message, file=sys.stderr, flush=True)


def git_files(repo):
    out = subprocess.run(["git", "-C", str(repo), "ls-files", "-co", "--exclude-standard", "-z"],
                         check=True, capture_output=True).stdout
    return sorted(set(p for p in out.decode().split("\0") if p))


def tree_description(repo):
    def git(*args):
        r = subprocess.run(["git", "-C", str(repo), *args], capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""
    head = git("rev-parse", "--short", "HEAD")
    dirty = bool(git("status", "--porcelain"))
    return {"path": str(repo), "head": head, "uncommitted_edits": dirty}


def sync_copy(repo, files, dest):
    """Makes dest hold exactly the listed files. Unchanged files are left alone so that a
    reused work folder builds incrementally."""
    dest.mkdir(parents=True, exist_ok=True)
    wanted = set()
    for rel in files:
        source = repo / rel
        target = dest / rel
        if source.is_symlink():
            wanted.add(rel)
            target.parent.mkdir(parents=True, exist_ok=True)
            if target.is_symlink() or target.exists():
                if target.is_symlink() and os.readlink(target) == os.readlink(source):
                    continue
                target.unlink()
            os.symlink(os.readlink(source), target)
            continue
        if not source.is_file():
            continue  # deleted but still tracked, or a submodule
        wanted.add(rel)
        data = source.read_bytes()
        if target.is_file() and not target.is_symlink() and target.read_bytes() == data:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        if target.is_symlink():
            target.unlink()
        target.write_bytes(data)
        shutil.copymode(source, target)
    for root, _, names in os.walk(dest):
        for name in names:
            p = Path(root) / name
            if p.relative_to(dest).as_posix() not in wanted:
                p.unlink()


def run_quiet(cmd, cwd=None):
    r = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, errors="replace")
    return r.returncode, r.stdout + r.stderr


def build(work, targets, jobs):
    return run_quiet(["cmake", "--build", str(work / "build"), "-j", str(jobs), "--target", *targets])


def first_error(output):
    for line in output.splitlines():
        if "error:" in line or "Error " in line:
            return line.strip()[:200]
    lines = output.strip().splitlines()
    return lines[-1][:200] if lines else ""


def run_tier(work, tier, timeout):
    """(passed, how, seconds, failing tests) for one test program."""
    program = work / "build" / TIERS[tier][0]
    env = dict(os.environ)
    # As the test programs default to themselves, but forced: a developer's own display or
    # sound settings must not change the verdict. Paths point at the copy, never the tree.
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="disk", GTEST_COLOR="no",
               TESSARA_SOURCE_DIR=str(work / "src"), TESSARA_TEST_BINARY_DIR=str(work / "build"),
               TMPDIR=str(work / "tmp"))
    env.pop("SDL_DISKAUDIOFILE", None)
    shutil.rmtree(work / "tmp", ignore_errors=True)
    (work / "tmp").mkdir(parents=True)
    (work / "run").mkdir(parents=True, exist_ok=True)
    began = time.monotonic()
    proc = subprocess.Popen([str(program), "--gtest_brief=1"], cwd=work / "run", env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        # The whole group: a hung test may have started the engine binary.
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return False, "timeout", time.monotonic() - began, []
    except BaseException:
        # Its own session does not see the interrupt, so it would run on.
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        raise
    seconds = time.monotonic() - began
    text = out.decode(errors="replace")
    failed = sorted(set(re.findall(r"^\[  FAILED  \] (\S+?)(?: \(\d+ ms\))?$", text, re.M)))
    if proc.returncode == 0:
        return True, "passed", seconds, []
    if proc.returncode < 0:
        return False, f"signal {-proc.returncode}", seconds, failed
    return False, "failed", seconds, failed


def check_work_folder(work, repo, given):
    work = work.resolve()
    try:
        inside = work.relative_to(repo)
    except ValueError:
        inside = None
    if inside is not None:
        ignored = subprocess.run(["git", "-C", str(repo), "check-ignore", "-q", str(inside)]).returncode == 0
        if not ignored:
            sys.exit(f"mutation_sample: --work {work} lies in the working tree; pick a folder "
                     "outside it or one git ignores")
    marker = work / ".tessara-mutation"
    if given and work.exists() and any(work.iterdir()) and not marker.exists():
        sys.exit(f"mutation_sample: {work} is not empty and was not made by this tool; "
                 "give an empty or new folder")
    work.mkdir(parents=True, exist_ok=True)
    marker.touch()
    return work


# ---------------------------------------------------------------------------
# Report

def summarise(results):
    per_area = {a: [0, 0] for a in AREAS}
    for r in results:
        if r["status"] in ("caught", "survived"):
            per_area[r["area"]][1] += 1
            per_area[r["area"]][0] += r["status"] == "caught"
    caught = sum(v[0] for v in per_area.values())
    total = sum(v[1] for v in per_area.values())
    return per_area, caught, total


def location(r):
    where = f"{r['path']}:{r['line']}"
    return f"{where} ({r['function']})" if r.get("function") else where


def show_lines(prefix, text):
    lines = text.strip("\n").splitlines() or [""]
    indent = min((len(l) - len(l.lstrip()) for l in lines if l.strip()), default=0)
    return "\n".join(f"{prefix}{l[indent:]}" for l in lines)


def report(results, meta, out):
    per_area, caught, total = summarise(results)
    print(f"Mutation sample of {meta['tree']['path']} at {meta['tree']['head']}"
          f"{' with uncommitted edits' if meta['tree']['uncommitted_edits'] else ''}", file=out)
    print(f"seed {meta['seed']}, {total} mutants judged, tiers {','.join(meta['tiers'])}"
          f"{', areas ' + ','.join(meta['areas']) if meta['areas'] != AREAS else ''}", file=out)
    print("", file=out)
    print(f"  {'area':<14}caught/total", file=out)
    for area in AREAS:
        c, t = per_area[area]
        if t:
            print(f"  {area:<14}{c:>3}/{t:<3}  {100.0 * c / t:5.1f}%", file=out)
    share = 100.0 * caught / total if total else 0.0
    print(f"  {'overall':<14}{caught:>3}/{total:<3}  {share:5.1f}%", file=out)
    by = collections.Counter(r["caught_by"] for r in results if r["status"] == "caught")
    if by:
        print("  caught by: " + ", ".join(f"{k} {v}" for k, v in sorted(by.items())), file=out)
    broken = [r for r in results if r["status"] == "not-compiling"]
    print(f"  not compiling (discarded, each replaced from its area): {len(broken)}", file=out)
    survivors = [r for r in results if r["status"] == "survived"]
    print("", file=out)
    print(f"Survivors ({len(survivors)}):" if survivors else "Survivors: none", file=out)
    for r in survivors:
        print(f"  {r['id']}  {r['area']:<13} {location(r)}  {r['op']}: {r['detail']}", file=out)
        print(show_lines("      - ", r["original"]), file=out)
        print(show_lines("      + ", r["mutated"]) if r["op"] != "drop" else "      + (removed)", file=out)
    if broken:
        print("", file=out)
        print("Not compiling:", file=out)
        for r in broken:
            print(f"  {r['id']}  {location(r)}  {r['op']}: {r['detail']}", file=out)
    if meta.get("interrupted"):
        print("\nInterrupted: the figures cover the mutants finished so far.", file=out)
    minutes, seconds = divmod(int(meta["seconds"]), 60)
    print(f"\nRun time {minutes}m{seconds:02d}s (baseline build and tests {int(meta['baseline_seconds'])}s)",
          file=out)


def describe(mu):
    return {"id": mu.id, "area": mu.area, "path": mu.path, "line": mu.line, "function": mu.function,
            "op": mu.op, "detail": mu.detail, "original": mu.original, "mutated": mu.mutated}


def print_list(mutants, out):
    for mu in mutants:
        print(f"{mu.id}  {mu.area:<13} {mu.path}:{mu.line}  {mu.op}: {mu.detail}", file=out)
        print(show_lines("    - ", mu.original), file=out)
        print(show_lines("    + ", mu.mutated) if mu.op != "drop" else "    + (removed)", file=out)


# ---------------------------------------------------------------------------
# Main

def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, default=1, help="picks are fixed by the seed and the sources (default 1)")
    p.add_argument("--count", type=int, default=40, help="mutants to judge; 0 means every site (default 40)")
    p.add_argument("--tiers", default="logic,real", help="test tiers to run, in order (default logic,real)")
    p.add_argument("--areas", default=",".join(AREAS), help="areas to draw from (default all: %(default)s)")
    p.add_argument("--list", action="store_true", help="print the picks without building anything")
    p.add_argument("--json", type=Path, help="also write the results to this file")
    p.add_argument("-j", "--jobs", type=int, default=2, help="build jobs (default 2)")
    p.add_argument("--work", type=Path, help="scratch folder (default: a new one under the temp folder, "
                                             "removed afterwards); a folder given is kept and reused")
    p.add_argument("--only", metavar="ID", help="judge this one mutant (ids as printed by --list or a report)")
    p.add_argument("--keep", action="store_true", help="keep the scratch copy; with --only it stays mutated")
    p.add_argument("--timeout", type=float, help="seconds per test program (default: ten times its "
                                                 "unmutated run, at least 60)")
    p.add_argument("--self-test", action="store_true", help="run the tool's own checks and exit")
    args = p.parse_args(argv)
    args.tiers = [t for t in args.tiers.split(",") if t]
    args.areas = [a for a in args.areas.split(",") if a]
    for t in args.tiers:
        if t not in TIERS:
            p.error(f"unknown tier {t!r}; known: {', '.join(TIERS)}")
    for a in args.areas:
        if a not in AREAS:
            p.error(f"unknown area {a!r}; known: {', '.join(AREAS)}")
    if not args.tiers:
        p.error("--tiers names no tier")
    return args


def collect(read, files):
    mutants = []
    for rel in files:
        if is_mutable_source(rel):
            text = read(rel)
            if text is not None:
                mutants.extend(find_mutants(rel, text))
    return mutants


def main(argv=None):
    args = parse_args(argv)
    if args.self_test:
        return self_test()
    began = time.monotonic()
    repo = Path(__file__).resolve().parent.parent
    files = git_files(repo)
    meta = {"seed": args.seed, "count": args.count, "tiers": args.tiers, "areas": args.areas,
            "tree": tree_description(repo)}

    if args.list:
        def read_tree(rel):
            p = repo / rel
            return p.read_text(errors="surrogateescape") if p.is_file() else None
        mutants = collect(read_tree, files)
        if args.only:
            picks = [mu for mu in mutants if mu.id == args.only]
        else:
            picks = Draw(mutants, args.seed, args.areas).first(args.count)
        counts = collections.Counter(mu.area for mu in mutants)
        log("sites: " + ", ".join(f"{a} {counts[a]}" for a in AREAS))
        print_list(picks, sys.stdout)
        return 0

    given = args.work is not None
    work = check_work_folder(args.work if given else Path(tempfile.mkdtemp(prefix="tessara-mutation-")),
                             repo, given)
    status = 2
    try:
        status = measure(args, repo, files, meta, work, began)
        return status
    finally:
        if args.keep or given:
            log(f"scratch copy kept at {work}"
                + (f" with mutant {args.only} applied" if args.only and args.keep and status == 0 else ""))
        else:
            shutil.rmtree(work, ignore_errors=True)


def measure(args, repo, files, meta, work, began):
    src_dir = work / "src"
    targets = [t for tier in args.tiers for t in TIERS[tier][1]]
    log(f"copying the working tree to {src_dir}")
    sync_copy(repo, files, src_dir)

    # The sites come from the copy, so a tree edited meanwhile cannot put them out of step.
    def read_copy(rel):
        p = src_dir / rel
        return p.read_text(errors="surrogateescape") if p.is_file() else None
    mutants = collect(read_copy, files)
    draw = Draw(mutants, args.seed, args.areas)
    if args.only:
        picks = [mu for mu in mutants if mu.id == args.only]
        if not picks:
            log(f"mutation_sample: no mutant {args.only} in this tree")
            return 2
    else:
        picks = draw.first(args.count)
    if not picks:
        log("mutation_sample: no mutation sites in the chosen areas")
        return 2

    log("configuring and building the unmutated copy")
    rc, out = run_quiet(["cmake", "-S", str(src_dir), "-B", str(work / "build"), "-G", "Ninja",
                         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTESSARA_BENCH=OFF"])
    if rc != 0:
        log(out[-4000:])
        log("mutation_sample: the copy does not configure; nothing was measured")
        return 2
    rc, out = build(work, targets, args.jobs)
    if rc != 0:
        log(out[-4000:])
        log("mutation_sample: the unmutated copy does not build; fix the tree first, nothing was measured")
        return 2
    timeouts = {}
    for tier in args.tiers:
        ok, how, seconds, failed = run_tier(work, tier, args.timeout or 600)
        if not ok:
            log(f"mutation_sample: the unmutated {tier} tests fail ({how}) in the copy:")
            for name in failed:
                log(f"  {name}")
            log("A mutant is only judged against tests that pass without it; fix these first. "
                "Nothing was measured.")
            return 2
        timeouts[tier] = args.timeout or max(60.0, 10 * seconds)
        log(f"unmutated {tier} tests pass in {seconds:.1f}s; timeout per mutant {timeouts[tier]:.0f}s")
    meta["baseline_seconds"] = time.monotonic() - began

    results = []
    pending = collections.deque(picks)
    judged_goal = len(picks)
    judged = 0
    discarded = 0
    current = None
    try:
        while pending:
            mu = pending.popleft()
            path = src_dir / mu.path
            original = path.read_text(errors="surrogateescape")
            current = (path, original)
            path.write_text(apply(original, mu), errors="surrogateescape")
            t0 = time.monotonic()
            entry = describe(mu)
            rc, out = build(work, targets, args.jobs)
            if rc != 0:
                entry.update(status="not-compiling", error=first_error(out), seconds=time.monotonic() - t0)
                discarded += 1
                log(f"[{judged + 1}/{judged_goal}] {mu.id} {mu.area} {mu.path}:{mu.line} {mu.op}: "
                    "does not compile, drawing another")
                if not args.only and discarded <= 3 * judged_goal + 10:
                    nxt = draw.replacement(mu.area)
                    if nxt is not None:
                        pending.appendleft(nxt)
            else:
                entry.update(status="survived", caught_by=None, how=None, failed_tests=[])
                for tier in args.tiers:
                    ok, how, _, failed = run_tier(work, tier, timeouts[tier])
                    if not ok:
                        entry.update(status="caught", caught_by=tier, how=how, failed_tests=failed[:10])
                        break
                entry["seconds"] = time.monotonic() - t0
                judged += 1
                verdict = (f"caught by {entry['caught_by']} ({entry['how']})" if entry["status"] == "caught"
                           else "SURVIVED")
                log(f"[{judged}/{judged_goal}] {mu.id} {mu.area} {mu.path}:{mu.line} {mu.op}: "
                    f"{verdict} in {entry['seconds']:.0f}s")
            results.append(entry)
            if not (args.only and args.keep):
                path.write_text(original, errors="surrogateescape")
            current = None
    except KeyboardInterrupt:
        meta["interrupted"] = True
        if current is not None:
            current[0].write_text(current[1], errors="surrogateescape")
    meta["seconds"] = time.monotonic() - began
    report(results, meta, sys.stdout)
    if args.json:
        per_area, caught, total = summarise(results)
        meta.update(summary={"caught": caught, "total": total,
                             "share": caught / total if total else None,
                             "per_area": {a: {"caught": c, "total": t} for a, (c, t) in per_area.items() if t},
                             "not_compiling": sum(r["status"] == "not-compiling" for r in results)},
                    mutants=results)
        args.json.write_text(json.dumps(meta, indent=2) + "\n")
    return 130 if meta.get("interrupted") else 0


# ---------------------------------------------------------------------------
# The tool's own checks: the tokenizer and the operators on small fixtures.

def self_test():
    import unittest

    def sites(src, op):
        return [(mu.line, mu.detail, mu.mutated.strip()) for mu in find_mutants("simulation/x.cpp", src)
                if mu.op == op]

    class Operators(unittest.TestCase):
        def test_relations_only_where_they_are_relations(self):
            src = "\n".join([
                '#include <vector>',                                   # 1
                '// if (a < b) in a comment',                          # 2
                'const char* s = "x < y"; char c = \'<\';',            # 3
                'std::vector<std::vector<int>> v;',                    # 4
                'int f(P* p, int i) {',                                # 5
                '    int q = p->x << 2 >> 1;',                         # 6
                '    if (static_cast<size_t>(i) < v.size()) q = 1;',   # 7
                '    if (a > b && c >= d) q = 2;',                     # 8
                '    FAULT_MARK(); if (q < 3) q = 4;',                 # 9
                '    return std::min<int>(q, 2) == q;',                # 10
                '}',
                'bool operator==(const B&, const B&) = default;',      # 12
                'template <typename T> bool g(T a) { return a != T{}; }',  # 13
                'auto r = R"(a < b)";',                                # 14
            ])
            found = {(line, detail) for line, detail, _ in sites(src, "relational")}
            self.assertEqual(found, {(7, "< -> <="), (8, "> -> >="), (8, ">= -> >"),
                                     (10, "== -> !="), (13, "!= -> ==")})

        def test_statement_drops(self):
            src = "\n".join([
                'struct S { int a; void m(); };',      # 1 a member, not a statement
                'void f(int& x, S& s) {',              # 2
                '    FAULT_MARK();',                   # 3
                '    int y = 2;',                      # 4 declaration
                '    std::vector<int> w(3);',          # 5 declaration
                '    x = y + 1;',                      # 6 assignment
                '    s.m();',                          # 7 call
                '    ++x;',                            # 8
                '    if (x)',                          # 9 header
                '        s.m();',                      # 10 governed by the if: kept
                '    Draw(x,',                         # 11 a call over two lines
                '         y);',
                '    switch (x) {',
                '    case 1:',
                '        x += 2;',                     # 15 after a case label
                '        break;',
                '    }',
                '    return;',
                '}',
            ])
            self.assertEqual([line for line, _, _ in sites(src, "drop")], [6, 7, 8, 11, 15])

        def test_operand_swap_respects_precedence(self):
            cases = [
                ("x = a - b;", "x = b - a;"),
                ("x = c * a - b;", None),
                ("x = a - b * c;", None),
                ("x = -a - b;", None),
                ("x = a - b - c;", "x = b - a - c;"),
                ("x = f(a) - g[b].c;", "x = g[b].c - f(a);"),
                ("x = static_cast<int>(a) - 1;", "x = 1 - static_cast<int>(a);"),
                ("x = (a + b) - c;", "x = c - (a + b);"),
                ("x = (float)a - b;", None),
            ]
            for line, want in cases:
                with self.subTest(line=line):
                    got = [m for _, _, m in sites("void f() {\n    " + line + "\n}\n", "swap")]
                    self.assertEqual(got, [want] if want else [])

        def test_signs_and_unary_minus(self):
            src = "void f() {\n    x += -1.0f;\n    s = \"a\" + t + \"b\";\n    y = a + b;\n}\n"
            self.assertEqual(sites(src, "sign"), [(2, "+= -> -=", "x -= -1.0f;"), (4, "+ -> -", "y = a - b;")])
            self.assertEqual(sites(src, "unary-minus"), [(2, "unary minus dropped", "x += 1.0f;")])

        def test_bounds(self):
            cases = [
                ("if (i < 10) f();", ["if (i < 11) f();", "if (i < 9) f();"]),
                ("if (k == -1) f();", ["if (k == -2) f();", "if (k == -0) f();"]),
                ("if (0xFFu > v) f();", ["if (0x100u > v) f();", "if (0xFEu > v) f();"]),
                ("if (n >= 0) f();", ["if (n >= 1) f();", "if (n >= -1) f();"]),
                ("char buf[64];", ["char buf[65];", "char buf[63];"]),
                ("a[0] = 1;", []),
                ("x = y + 3;", []),
            ]
            for line, want in cases:
                with self.subTest(line=line):
                    got = [m for _, _, m in sites("void f() {\n    " + line + "\n}\n", "bound")]
                    self.assertEqual(sorted(got), sorted(want))

        def test_rounding_and_logical(self):
            src = "\n".join([
                "int32_t RoundToInt32(double v) { return CeilToInt32(v); }",
                "float g(float v) { return std::floor(v) + o.round(v) + RoundToInt32(v); }",
                "bool h(int a, int b) { return a && b || !a; }",
            ])
            self.assertEqual([d for _, d, _ in sites(src, "rounding")],
                             ["CeilToInt32 -> RoundToInt32", "floor -> ceil", "RoundToInt32 -> CeilToInt32"])
            self.assertEqual([d for _, d, _ in sites(src, "logical")], ["&& -> ||", "|| -> &&"])

        def test_banner_counts_as_presentation(self):
            src = "void RunFrameNode() {\n    a = 1;\n}\nstatic void DrawNoDataScreen() {\n    b = 2;\n}\n"
            areas = {mu.line: mu.area for mu in find_mutants("engine/frame.cpp", src) if mu.op == "drop"}
            self.assertEqual(areas, {2: "core", 5: "presentation"})

    class Sampling(unittest.TestCase):
        def pool(self):
            src = "void f() {\n" + "".join(f"    x{k} = y < {k};\n" for k in range(30)) + "}\n"
            out = []
            for path in ("core/numbers.cpp", "engine/main_loop.cpp", "simulation/a.cpp", "overlay/o.cpp"):
                out += find_mutants(path, src)
            return out

        def test_same_seed_same_picks_and_fair_shares(self):
            pool = self.pool()
            first = [m.id for m in Draw(pool, 7, AREAS).first(10)]
            self.assertEqual(first, [m.id for m in Draw(list(reversed(pool)), 7, AREAS).first(10)])
            self.assertNotEqual(first, [m.id for m in Draw(pool, 8, AREAS).first(10)])
            shares = collections.Counter(m.area for m in Draw(pool, 7, AREAS).first(10))
            self.assertEqual(sorted(shares.values()), [2, 2, 3, 3])

        def test_replacement_stays_in_its_area_and_filter_holds(self):
            draw = Draw(self.pool(), 3, ["simulation", "overlay"])
            picks = draw.first(4)
            self.assertEqual({m.area for m in picks}, {"simulation", "overlay"})
            self.assertEqual(draw.replacement("overlay").area, "overlay")

    suite = unittest.TestSuite()
    for case in (Operators, Sampling):
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    ok = unittest.TextTestRunner(verbosity=1).run(suite).wasSuccessful()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
