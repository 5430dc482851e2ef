"""The mutation operators and the sites they find in one source file.

Each operator makes one small, plausible slip: a relation off by its equal case, a bound
off by one, a sign or operand order changed, a rounding of the other kind, a logical
operator swapped, a statement left out.
"""

import dataclasses
import hashlib
import re

from .areas import area_of
from .structure import NOT_OPERAND, Model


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
