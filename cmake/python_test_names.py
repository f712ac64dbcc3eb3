"""Names the unittest tests of a folder's test modules, read from the source.

Usage: python_test_names.py FOLDER --modules M... [--by-method M.Class...]
                            [--whole-module M...]

Prints one name a line, as `python -m unittest` takes it: `module.Class` for
each test case class defined in a module, `module.Class.test_x` for each test
of a class named after --by-method, `module` for a module named after
--whole-module. The modules are read, never imported: a module may need a
display or a built program that the configure step does not have.

A class is a test case when a base, followed through the classes of the
folder's modules, is a `...TestCase` from outside the folder; it is named only
when it has tests of its own or inherited, so a base that holds only setUp is
not. A module without a test, or a name after --by-method or --whole-module
that is not one, stops with an error: a test that nothing runs must not go
unnoticed.
"""

import argparse
import ast
import pathlib
import sys

TEST_PREFIX = "test"  # unittest.TestLoader.testMethodPrefix


class Scan:
    """The module-level classes of one module and where its imported names come from."""

    def __init__(self, path):
        tree = ast.parse(path.read_bytes(), filename=str(path))
        self.classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
        self.order = [node.name for node in tree.body if isinstance(node, ast.ClassDef)]
        self.imported = {}
        for node in tree.body:
            if isinstance(node, ast.ImportFrom) and node.module and node.level == 0:
                for alias in node.names:
                    self.imported[alias.asname or alias.name] = (node.module, alias.name)


def base_name(node):
    """`unittest.TestCase` -> ("unittest", "TestCase"); `Base` -> (None, "Base")."""
    if isinstance(node, ast.Name):
        return None, node.id
    if isinstance(node, ast.Attribute):
        return (node.value.id if isinstance(node.value, ast.Name) else ""), node.attr
    return "", ""


class Folder:
    def __init__(self, folder):
        self.modules = {path.stem: Scan(path) for path in sorted(pathlib.Path(folder).glob("*.py"))}

    def resolve(self, module, node):
        """The folder's class that a base names, as (module, class), or None."""
        qualifier, name = base_name(node)
        scan = self.modules[module]
        if qualifier is None:
            if name in scan.classes:
                return module, name
            source, original = scan.imported.get(name, (None, None))
            if source in self.modules and original in self.modules[source].classes:
                return source, original
            return None
        if qualifier in self.modules and name in self.modules[qualifier].classes:
            return qualifier, name
        return None

    def is_test_case(self, module, name, seen=()):
        for node in self.modules[module].classes[name].bases:
            found = self.resolve(module, node)
            if found is None:
                if base_name(node)[1].endswith("TestCase"):
                    return True
            elif found not in seen and self.is_test_case(*found, seen + (found,)):
                return True
        return False

    def tests_of(self, module, name, seen=()):
        """The test methods of a class, its own first, then those it inherits."""
        cls = self.modules[module].classes[name]
        tests = [node.name for node in cls.body
                 if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef)) and node.name.startswith(TEST_PREFIX)]
        for node in cls.bases:
            found = self.resolve(module, node)
            if found is not None and found not in seen:
                tests += [t for t in self.tests_of(*found, seen + (found,)) if t not in tests]
        return tests

    def test_classes(self, module):
        return [name for name in self.modules[module].order
                if self.is_test_case(module, name) and self.tests_of(module, name)]


def names(folder, modules, by_method, whole_modules):
    found = Folder(folder)
    unknown = [m for m in modules + whole_modules if m not in found.modules]
    if unknown:
        sys.exit("no such module in {}: {}".format(folder, " ".join(unknown)))
    if not set(whole_modules) <= set(modules):
        sys.exit("a whole module must be among the modules given")
    split = set(by_method)
    result = []
    for module in modules:
        classes = found.test_classes(module)
        if not classes:
            sys.exit("{}/{}.py holds no test case with a test".format(folder, module))
        if module in whole_modules:
            result.append(module)
            continue
        for cls in classes:
            name = module + "." + cls
            if name in split:
                split.discard(name)
                result += [name + "." + test for test in found.tests_of(module, cls)]
            else:
                result.append(name)
    if split:
        sys.exit("not a test case of the modules given: " + " ".join(sorted(split)))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--modules", nargs="+", required=True)
    parser.add_argument("--by-method", nargs="*", default=[])
    parser.add_argument("--whole-module", nargs="*", default=[])
    args = parser.parse_args()
    print("\n".join(names(args.folder, args.modules, args.by_method, args.whole_module)))


if __name__ == "__main__":
    main()
