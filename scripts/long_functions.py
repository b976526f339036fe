#!/usr/bin/env python3
"""Lists the function bodies longer than a number of lines (150 unless told).

    scripts/long_functions.py [--over N] [--all] [folder-or-file ...]

Without paths it reads the engine code: Runtime/, PlatformDependent/ and
External/, less their Tests folders (--all adds the tests and every other
folder of the tree). It prints one "lines path:line name" row per function,
longest first, and the count; it is a report, and always exits 0.

How it counts: a brace counter over the text with comments, string and
character literals and preprocessor lines blanked. A "{" opens a function body
when every brace around it is a namespace, class, struct, union or extern
block and the text since the previous declaration holds a parameter list and
no "=" outside brackets (so a table's or variable's initialiser is not one);
the braces of a constructor's member initialisers are passed over, and a
line ending in a call-like macro without a semicolon (followed by a line
that starts a name) does not join the declaration after it. A
function's length is its lines from the first line of its declaration
(template and attribute lines included) to its closing brace, both counted;
lambdas and local classes count in the function that holds them.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp", ".inl", ".mm")
ENGINE_FOLDERS = ("Runtime", "PlatformDependent", "External")
SCOPE_KEYWORDS = {"namespace", "class", "struct", "union", "enum", "extern"}


def blank(text):
    """The text with comments, literals and preprocessor lines replaced by
    spaces, line breaks kept so that line numbers stay true."""
    out = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive runs to the end of the line, continuations included;
            # a comment inside it is blanked with it.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                if text.startswith("/*", i):
                    end = text.find("*/", i + 2)
                    end = n if end < 0 else end + 2
                    out.append(re.sub(r"[^\n]", " ", text[i:end]))
                    i = end
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2 : open_paren]
            close = text.find(")" + delim + '"', open_paren)
            end = n if close < 0 else close + len(delim) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A quote after a digit or letter is a digit separator (1'000).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def outside_brackets(header):
    """The header with everything inside (), [] and <> left out, roughly."""
    depth = 0
    kept = []
    for c in header:
        if c in "([":
            depth += 1
        elif c in ")]":
            depth = max(0, depth - 1)
        elif depth == 0:
            kept.append(c)
    return "".join(kept)


def function_name(header):
    """The qualified name before the first parameter list of a declaration."""
    depth = 0
    for k, c in enumerate(header):
        if c == "(" and depth == 0:
            m = re.search(
                r"((?:[A-Za-z_]\w*\s*(?:<[^()]*>)?\s*::\s*)*(?:operator\s*[^\s(]+|~?[A-Za-z_]\w*))\s*$", header[:k]
            )
            return re.sub(r"\s+", "", m.group(1)) if m else "?"
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
    return "?"


def without_template_heads(header):
    """The header less its leading "template <...>" parameter lists."""
    while True:
        m = re.match(r"\s*template\s*<", header)
        if not m:
            return header
        depth = 1
        k = m.end()
        while k < len(header) and depth:
            depth += {"<": 1, ">": -1}.get(header[k], 0)
            k += 1
        header = header[k:]


def classify(header):
    """'scope', 'function' or 'other' for the block whose "{" follows header."""
    header = without_template_heads(header)
    header = re.sub(r"\balignas\s*\([^()]*\)|\[\[.*?\]\]", " ", header)
    words = re.findall(r"[A-Za-z_]\w*", outside_brackets(header))
    stripped = header.strip()
    # "template <...> class X" and "enum class E : int" are scopes too.
    first = [w for w in words if w not in ("typedef", "static", "inline", "constexpr")]
    if first and first[0] in SCOPE_KEYWORDS and "(" not in header:
        return "scope"
    if not stripped:
        return "other"
    if "=" in outside_brackets(header).replace("==", "").replace("operator=", ""):
        return "other"
    if "(" in header and ")" in header:
        return "function"
    return "other"


def functions(path):
    """(first line, last line, name) of each function body in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    found = []
    stack = []  # kinds of the open blocks: 'scope', 'function', 'other', 'init'
    header = []
    header_line = None
    line = 1
    starts = []  # (first line, name) of each open function
    in_init_list = False
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            if header:
                # A line that ends a call-like macro at namespace or class
                # scope (no semicolon after it) and a line that starts a new
                # name: the macro is not part of the next declaration.
                stripped = "".join(header).rstrip()
                if (
                    stripped.endswith(")")
                    and stripped.count("(") == stripped.count(")")
                    and all(k == "scope" for k in stack)
                    and re.match(r"[ \t]*(?!(?:const|noexcept|override|final|requires|try|volatile|throw)\b)[A-Za-z_~]", text[i + 1 : i + 200])
                ):
                    header, header_line, in_init_list = [], None, False
                else:
                    header.append(" ")
            i += 1
            continue
        at_scope = all(k == "scope" for k in stack)
        if not at_scope:
            if c == "{":
                stack.append("other")
            elif c == "}":
                kind = stack.pop() if stack else "other"
                if kind == "function":
                    first, name = starts.pop()
                    found.append((first, line, name))
                if all(k == "scope" for k in stack):
                    header, header_line, in_init_list = [], None, False
            i += 1
            continue
        if c == "{":
            joined = "".join(header)
            if in_init_list and re.search(r"[\w>]\s*$", joined):
                # A member initialiser's braces: skip to their close.
                depth = 0
                while i < n:
                    if text[i] == "{":
                        depth += 1
                    elif text[i] == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    elif text[i] == "\n":
                        line += 1
                    header.append(" " if text[i] == "\n" else text[i])
                    i += 1
                header.append("}")
                i += 1
                continue
            kind = classify(joined)
            stack.append(kind)
            if kind == "function":
                starts.append((header_line or line, function_name(joined)))
            header, header_line, in_init_list = [], None, False
        elif c == "}":
            if stack:
                stack.pop()
            header, header_line, in_init_list = [], None, False
        elif c == ";":
            header, header_line, in_init_list = [], None, False
        elif c == ":" and not (i + 1 < n and text[i + 1] == ":") and not (i > 0 and text[i - 1] == ":"):
            joined = "".join(header)
            if re.search(r"\b(public|private|protected)\s*$", joined):
                header, header_line = [], None
            elif ")" in joined and not re.search(r"\?", outside_brackets(joined)):
                in_init_list = True
                header.append(c)
            else:
                header.append(c)
        else:
            if not c.isspace() and header_line is None:
                header_line = line
            header.append(c)
        i += 1
    return found


def source_files(paths, with_tests):
    for root_path in paths:
        if os.path.isfile(root_path):
            yield root_path
            continue
        for folder, dirs, files in os.walk(root_path):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build" and (with_tests or d != "Tests"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main(argv):
    over = 150
    with_tests = False
    paths = []
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--over":
            over = int(args.pop(0))
        elif a == "--all":
            with_tests = True
        elif a in ("-h", "--help"):
            print(__doc__)
            return 0
        else:
            paths.append(a)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not paths:
        if with_tests:
            paths = sorted(
                os.path.join(root, d)
                for d in os.listdir(root)
                if os.path.isdir(os.path.join(root, d)) and not d.startswith(".") and d != "build"
            )
        else:
            paths = [os.path.join(root, d) for d in ENGINE_FOLDERS]
    rows = []
    for path in source_files(paths, with_tests):
        for first, last, name in functions(path):
            length = last - first + 1
            if length > over:
                rows.append((length, os.path.relpath(path, root), first, name))
    rows.sort(key=lambda r: (-r[0], r[1], r[2]))
    for length, path, first, name in rows:
        print(f"{length:5d} {path}:{first} {name}")
    print(f"{len(rows)} functions over {over} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
