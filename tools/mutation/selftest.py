"""The tool's own checks: the tokenizer and the operators on small fixtures, the areas and
the draw."""

import collections

from .areas import AREAS, ENGINE_AREAS, TOOL_AREAS, area_of, is_mutable_source
from .draw import Draw, collect
from .sites import find_mutants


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

        def test_tools_have_areas_apart_from_the_engine(self):
            # A tool's file on an engine floor counts with its floor unless its own area is
            # drawn; other files are no sites.
            cases = [
                ("engine/live_reload.cpp", ENGINE_AREAS, "core"),
                ("engine/live_reload.cpp", ["core", "reload"], "reload"),
                ("engine/command_line.cpp", TOOL_AREAS, "command-line"),
                ("presentation/screenshot.cpp", ENGINE_AREAS, "presentation"),
                ("presentation/screenshot.cpp", ["files"], "files"),
                ("editor/edit_view.cpp", ENGINE_AREAS, "editor"),
                ("tools/tessara_check.cpp", [], "checker"),
                ("platform/pf_watch.cpp", ENGINE_AREAS, "files"),
                ("platform/pf_random.cpp", AREAS, None),
                ("tools/tessara_capture.cpp", AREAS, None),
            ]
            for path, asked, want in cases:
                with self.subTest(path=path, asked=asked):
                    self.assertEqual(area_of(path, "f", asked), want)
                    self.assertEqual(is_mutable_source(path), want is not None)
            self.assertFalse(is_mutable_source("editor/editor.h"))

        def test_tools_leave_the_engine_sample_as_it_was(self):
            src = "void f() {\n" + "".join(f"    x{k} = y < {k};\n" for k in range(30)) + "}\n"
            engine = ["core/numbers.cpp", "engine/main_loop.cpp", "engine/live_reload.cpp", "overlay/o.cpp"]
            tools = ["editor/e.cpp", "tools/tessara_check.cpp", "platform/pf_files.cpp"]
            before = collect(lambda rel: src, engine, ENGINE_AREAS)
            after = collect(lambda rel: src, engine + tools, ENGINE_AREAS)
            self.assertEqual([m.id for m in Draw(before, 5, ENGINE_AREAS).first(12)],
                             [m.id for m in Draw(after, 5, ENGINE_AREAS).first(12)])
            # Asked for, the tools' areas take their files, the live reload's included.
            per_file = len(find_mutants("x.cpp", src))
            picks = Draw(collect(lambda rel: src, engine + tools, AREAS), 5, TOOL_AREAS).first(0)
            self.assertEqual(collections.Counter(m.area for m in picks),
                             {"reload": per_file, "checker": per_file, "editor": per_file, "files": per_file})

    suite = unittest.TestSuite()
    for case in (Operators, Sampling):
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    ok = unittest.TextTestRunner(verbosity=1).run(suite).wasSuccessful()
