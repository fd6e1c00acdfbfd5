#!/usr/bin/env python3
"""The calculation check: what it accepts, what it refuses, and that nothing leads out of
its closed room (run by ctest with the path of tools/calccheck.py)."""
import importlib.util
import os
import sys
import tempfile
import textwrap
import unittest

spec = importlib.util.spec_from_file_location("calccheck", sys.argv.pop(1))
calccheck = importlib.util.module_from_spec(spec)
spec.loader.exec_module(calccheck)


class Evaluate(unittest.TestCase):
    def test_agrees(self):
        cases = [
            ("the broadcast of a /26",
             "str(ipaddress.ip_network('192.168.10.77/26', strict=False).broadcast_address)", ["192.168.10.127"]),
            ("hosts of a /27", "str(ipaddress.ip_network('10.0.0.0/27').num_addresses - 2)", ["30"]),
            ("a fraction", "str(fractions.Fraction(3, 12))", ["1/4"]),
            ("a rounded availability", "format(8760 / (8760 + 4) * 100, '.3f') + ' %'", ["99.954 %"]),
            ("two keyed, in any order", "['/25', '/24']", ["/24", "/25"]),
            ("a comprehension", "[str(2 ** n) for n in range(3, 5)]", ["8", "16"]),
            ("a literal format", "'{0} to {1:{2}}'.format(5170, 5210.0, '.1f')", ["5170 to 5210.0"]),
        ]
        for name, expression, keyed in cases:
            with self.subTest(name):
                self.assertIsNone(calccheck.disagreement(calccheck.evaluate(expression), keyed))

    def test_disagrees(self):
        cases = [
            ("another text", "'192.168.10.63'", ["192.168.10.127"], "the key is '192.168.10.127'"),
            ("a number, not a text", "30", ["30"], "not a text or a list"),
            ("one of two keys", "['/24']", ["/24", "/25"], "the key is ['/24', '/25']"),
            ("a list for one key", "['30', '31']", ["30"], "the key is '30'"),
            ("a key twice", "['/24', '/24']", ["/24"], "gives ['/24', '/24']"),
        ]
        for name, expression, keyed, message in cases:
            with self.subTest(name):
                self.assertIn(message, calccheck.disagreement(calccheck.evaluate(expression), keyed))

    def test_refuses_what_leads_out(self):
        cases = [
            ("a dunder attribute", "str(().__class__.__base__)", "attribute '__"),
            ("a private attribute", "str(ipaddress.IPv4Address._ALL_ONES)", "attribute '_ALL_ONES'"),
            ("a dunder name", "__import__('os').getcwd()", "name '__import__'"),
            ("format fields reach attributes", "'{0.real}'.format(1)", "attribute 'format'"),
            ("format fields reach items", "'{0[0]}'.format('ab')", "attribute 'format'"),
            ("a format string made at run time", "('{0' + '.real}').format(1)", "attribute 'format'"),
            ("format_map", "'{x}'.format_map({'x': 1})", "attribute 'format_map'"),
            ("a dunder text", "'__class__'", "text with '__'"),
            ("a module a module imports", "str(fractions.sys.modules)", "AttributeError"),
            ("a builtin not listed", "open('/etc/passwd').read()", "NameError"),
            ("eval itself", "eval('1')", "NameError"),
            ("a statement", "import os", "not a Python expression"),
            # The child's memory is limited (its CPU time too, which no test waits for).
            ("too much memory", "str(len('x' * 10 ** 10))", "takes too much memory"),
        ]
        for name, expression, reason in cases:
            with self.subTest(name):
                with self.assertRaises(calccheck.Refused) as refused:
                    calccheck.evaluate(expression)
                self.assertIn(reason, str(refused.exception))


class Files(unittest.TestCase):
    def run_on(self, text):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "bank.yaml")
            with open(path, "w", encoding="utf-8") as stream:
                stream.write(textwrap.dedent(text))
            problems = []
            checked = calccheck.check_file(path, problems.append)
            return checked, [problem.replace(path, "FILE") for problem in problems]

    def test_each_calculation_against_its_key(self):
        checked, problems = self.run_on("""\
            questions:
              - id: 1
                question: "Hosts of a /30?"
                answers: ["2", "4"]
                correct: [1]
                calculation: "str(2 ** (32 - 30) - 2)"
              - id: 2
                question: "Without a calculation"
                answers: ["a", "b"]
                correct: [1]
              - id: 3
                question: "A wrong key"
                answers: ["62", "64"]
                correct: [2]
                calculation: "str(2 ** 6 - 2)"
              - id: 4
                question: "A key beyond its answers"
                answers: ["1", "2"]
                correct: [3]
                calculation: "'1'"
            """)
        self.assertEqual(checked, 3)
        self.assertEqual(problems, ["FILE:11: id 3: the calculation gives '62', the key is '64'",
                                    "FILE:16: id 4: the key [3] does not name its answers"])


if __name__ == "__main__":
    unittest.main()
