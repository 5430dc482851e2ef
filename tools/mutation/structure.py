"""What the operators need to know of a file beyond its tokens: which brackets pair, which
'<' and '>' are template brackets, what kind of braces enclose each token, and which
function each line lies in.
"""

import re

from .tokens import tokenize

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
