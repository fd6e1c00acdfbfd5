#!/usr/bin/env python3
"""Recomputes the key of every calculation question.

usage: calccheck.py [PATH]...

Reads every question bank under the PATHs (YAML files, or folders searched for *.yaml;
by default data/exams and data/pool beside this script's folder). A question with a
`calculation` key holds a Python expression that computes its key: its value must be a
str equal to the text of the one correct answer, or a list of str equal, as a set, to the
texts of the correct answers. Prints one line per disagreement ("file:line: id N: ...")
and a summary; exits 1 when any calculation disagrees or fails, 2 on a file it cannot read.

The expression is evaluated in a closed room: only `ipaddress`, `math` and `fractions`
(their public functions and classes, no modules they import) and the builtins str, int,
float, round, len, sum, min, max, abs, format, sorted, list, range and pow. Before it runs,
it is refused when it names anything that starts with "_" (dunder attributes lead out of
the room), uses format_map or str.format on anything but a literal whose fields are
numbers ("{0} to {1:.1f}": other fields reach attributes), or holds a text with "__"; it runs in a child process with a few seconds of CPU time and 1 GiB of memory.
"""
import ast
import builtins
import fractions
import ipaddress
import json
import math
import os
import resource
import signal
import string
import sys
import types

import yaml

SAFE_BUILTINS = ["str", "int", "float", "round", "len", "sum", "min", "max", "abs", "format", "sorted",
                 "list", "range", "pow"]
SECONDS = 5
MEMORY = 1 << 30


def public(module):
    """The module's public functions, classes and constants, without the modules it imports."""
    names = {name: value for name, value in vars(module).items()
             if not name.startswith("_") and not isinstance(value, types.ModuleType)}
    return types.SimpleNamespace(**names)


SCOPE = {"ipaddress": public(ipaddress), "math": public(math), "fractions": public(fractions)}


class Refused(Exception):
    pass


def plain_format(node):
    """Whether `node` is a literal format string whose fields are numbers or empty: such a
    str.format() reaches no attribute and no item of its arguments."""
    if not isinstance(node, ast.Constant) or not isinstance(node.value, str):
        return False

    def fields(text, depth=0):
        for _, name, spec, _ in string.Formatter().parse(text):
            if name is None:
                continue
            if not (name == "" or name.isdigit()) or depth > 1:
                return False
            if spec and not fields(spec, depth + 1):
                return False
        return True

    try:
        return fields(node.value)
    except ValueError:
        return False


def check_expression(text):
    """The parsed expression, or Refused with the reason."""
    try:
        tree = ast.parse(text, mode="eval")
    except SyntaxError as error:
        raise Refused(f"not a Python expression: {error.msg}")
    for node in ast.walk(tree):
        if isinstance(node, ast.Attribute) and node.attr == "format" and plain_format(node.value):
            continue
        if isinstance(node, ast.Attribute) and (node.attr.startswith("_") or node.attr in ("format", "format_map")):
            raise Refused(f"uses the attribute {node.attr!r}")
        if isinstance(node, ast.Name) and node.id.startswith("_"):
            raise Refused(f"uses the name {node.id!r}")
        if isinstance(node, ast.Constant) and isinstance(node.value, str) and "__" in node.value:
            raise Refused("holds a text with '__'")
    return tree


def _run(code, room, pipe):
    """In the child: the value, or the reason it has none, as JSON on `pipe`."""
    resource.setrlimit(resource.RLIMIT_CPU, (SECONDS, SECONDS + 1))
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY, MEMORY))
    try:
        value = eval(code, room)
        plain = isinstance(value, str) or (isinstance(value, list) and all(isinstance(v, str) for v in value))
        message = {"value": value} if plain else {"value": repr(value), "not plain": True}
    except MemoryError:
        message = {"refused": "takes too much memory"}
    except Exception as error:
        message = {"refused": f"fails: {type(error).__name__}: {error}"}
    with os.fdopen(pipe, "w") as stream:
        json.dump(message, stream)


def evaluate(text):
    """The value of the calculation `text`; Refused when it may not or cannot be computed.
    It runs in a child process of its own, whose CPU time and memory are limited: a loop in
    C code (sum over a huge range) cannot be interrupted otherwise."""
    tree = check_expression(text)
    code = compile(tree, "<calculation>", "eval")
    room = dict(SCOPE)
    room["__builtins__"] = {name: getattr(builtins, name) for name in SAFE_BUILTINS}
    reader, writer = os.pipe()
    sys.stdout.flush()
    child = os.fork()
    if child == 0:
        os.close(reader)
        try:
            _run(code, room, writer)
        finally:
            os._exit(0)
    os.close(writer)
    with os.fdopen(reader) as stream:
        output = stream.read()
    _, status = os.waitpid(child, 0)
    if not output:
        if os.WIFSIGNALED(status) and os.WTERMSIG(status) in (signal.SIGXCPU, signal.SIGKILL):
            raise Refused(f"takes longer than {SECONDS} s")
        raise Refused("ended without a value")
    message = json.loads(output)
    if "refused" in message:
        raise Refused(message["refused"])
    if message.get("not plain"):
        return NotPlain(message["value"])
    return message["value"]


class NotPlain(str):
    """A value that is neither a text nor a list of texts, as its repr."""


def disagreement(value, keyed):
    """Why `value` is not the key `keyed` (the correct answers' texts), or None when it is."""
    if isinstance(value, NotPlain):
        return f"gives {value}, not a text or a list of texts"
    if isinstance(value, str):
        if len(keyed) == 1 and value == keyed[0]:
            return None
    elif isinstance(value, list) and all(isinstance(item, str) for item in value):
        if len(value) == len(set(value)) and set(value) == set(keyed):
            return None
    else:
        return f"gives {value!r}, not a text or a list of texts"
    return f"gives {value!r}, the key is {keyed[0]!r}" if len(keyed) == 1 else f"gives {value!r}, the key is {keyed!r}"


class LineLoader(yaml.SafeLoader):
    """Keeps the line of every mapping, for the messages."""


def _mapping_with_line(loader, node):
    mapping = loader.construct_mapping(node)
    mapping[" line"] = node.start_mark.line + 1
    return mapping


LineLoader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_MAPPING_TAG, _mapping_with_line)


def check_file(path, report):
    """Checks the calculations of one bank; returns how many it holds."""
    with open(path, encoding="utf-8") as stream:
        document = yaml.load(stream, Loader=LineLoader)
    questions = document.get("questions") if isinstance(document, dict) else None
    checked = 0
    for question in questions or []:
        if not isinstance(question, dict) or "calculation" not in question:
            continue
        checked += 1
        where = f"{path}:{question[' line']}: id {question.get('id')}"
        answers = question.get("answers") or []
        correct = question.get("correct") or []
        try:
            keyed = [str(answers[number - 1]) for number in correct]
        except (IndexError, TypeError):
            report(f"{where}: the key {correct!r} does not name its answers")
            continue
        try:
            value = evaluate(str(question["calculation"]))
        except Refused as reason:
            report(f"{where}: the calculation {reason}")
            continue
        why = disagreement(value, keyed)
        if why:
            report(f"{where}: the calculation {why}")
    return checked


def bank_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in sorted(os.walk(path)):
                yield from (os.path.join(folder, name) for name in sorted(names) if name.endswith(".yaml"))
        else:
            yield path


def main(arguments):
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    paths = arguments or [path for path in (os.path.join(data, "exams"), os.path.join(data, "pool"))
                          if os.path.isdir(path)]
    problems = []
    checked = 0
    for path in bank_files(paths):
        try:
            checked += check_file(path, problems.append)
        except (OSError, yaml.YAMLError) as error:
            print(f"{path}: cannot read: {error}", file=sys.stderr)
            return 2
    for problem in problems:
        print(problem)
    print(f"{checked} calculations checked, {len(problems)} disagree")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
