#!/usr/bin/env python3
"""Checks that every library depends only on libraries below it.

Usage: check_layers.py BUILD_DIR [SOURCE_DIR]

The order of the libraries is the ```layers block of ARCHITECTURE.md (lowest
first). A line names a library, optionally followed by its folders (words with
a "/"; a top-level folder ends in one): a library not built yet is placed by them, so that nothing below
includes from them and nothing in them includes from above before it lands; a
comment holding "(not built yet)" marks such a library. The build's
orvik_layers.txt (written by cmake/Orvik.cmake) says which files make each
built library, what each library depends on and what each test program links;
where it names a folder, it wins over the block.

A ```folders <Library> block orders the folders inside one library, lowest
tier first. A line is a tier's name and its paths: a folder, or a file without
its extension (its header and source), that belongs to the tier although its
folder sits in another; the longest path that holds a file decides. A line
"allow <file> <header>  # reason" lets one include point upward; the reason
is required. Tests are held to their library, not to a tier: a folder's tests
may drive it through the folders above.

Fails (exit 1) when
  - a library names a dependency that is not below it;
  - a source or header of a library includes a header of a library above it;
  - a source or header of an ordered library includes a header of its own
    library from a higher tier, or has no tier;
  - a test includes a header of a library above its own, or links one
    (test tools may be linked and included when their own dependencies are
    not above the test's library);
  - a library is missing from the order, or is built while still marked
    "(not built yet)";
  - an "allow" line has no reason or matches no include;
  - a built library has no README.md in its folders that names it, a
    README.md other than the top one is over 6,144 bytes, or ARCHITECTURE.md
    is over 20,000 characters;
  - a Set...Hook or Set...Hooks declared in a header outside the tests is not
    in the ```hooks block of ARCHITECTURE.md, a line of that block has no
    reason, or a name it lists appears in no such header;
  - a source or header builds into a library whose folders do not hold it
    (a library's folders: each folder the build or the block gives it, with
    its subfolders that are not another library's; a header belongs where the
    source of its name builds);
  - a file outside External/<Kit> includes a header of that kit that the
    kit's public list does not name. The list is the kit's include/ folder
    and the paragraph of External/<Kit>/README.md that starts with
    "Public headers:"; a paragraph "Test headers:" names those that only
    tests, test tools, benchmarks and fuzz targets may include. Both name
    files in backquotes, relative to the kit's folder.
"""
import collections
import os
import re
import sys


def read_order(text):
    """The rank of each library, the folders the block gives, and the
    libraries marked as not built yet."""
    m = re.search(r"```layers\n(.*?)```", text, re.S)
    if not m:
        sys.exit("check_layers: ARCHITECTURE.md has no ```layers block")
    order, folders, unbuilt = [], [], set()
    for line in m.group(1).splitlines():
        words, _, comment = line.partition("#")
        lib = None
        for word in words.split():
            if "/" in word:
                if lib is None:
                    sys.exit(f"check_layers: the layers block names the folder {word} before any library")
                folders.append((word.rstrip("/"), lib))
            else:
                lib = word
                order.append(lib)
                if "(not built yet)" in comment:
                    unbuilt.add(lib)
    return {name: i for i, name in enumerate(order)}, folders, unbuilt


class FolderOrder:
    """The tiers of one library's folders (a ```folders block)."""

    def __init__(self, library, body):
        self.library = library
        self.tiers = []
        self.paths = {}
        self.allowed = {}
        self.errors = []
        for line in body.splitlines():
            words, _, comment = line.partition("#")
            words = words.split()
            if not words:
                continue
            if words[0] == "allow":
                if len(words) != 3 or not comment.strip():
                    self.errors.append(f"the folder order of {library}: '{line.strip()}' needs a file, a header and a reason")
                else:
                    self.allowed[(words[1], words[2])] = False
                continue
            if words[0] not in self.tiers:
                self.tiers.append(words[0])
            for path in words[1:]:
                self.paths[path.rstrip("/")] = self.tiers.index(words[0])

    def tier(self, path):
        """The tier of a file, or None."""
        stem = os.path.splitext(path)[0]
        best, found = -1, None
        for placed, tier in self.paths.items():
            if (stem == placed or path.startswith(placed + "/")) and len(placed) > best:
                best, found = len(placed), tier
        return found


def read_folder_orders(text):
    return {m.group(1): FolderOrder(m.group(1), m.group(2)) for m in re.finditer(r"```folders (\S+)\n(.*?)```", text, re.S)}


HOOK_DECLARATION = re.compile(
    r"^\s*(?:(?:static|inline|extern|virtual|constexpr)\s+)*(?!return\b)[A-Za-z_][\w:<>]*[\s*&]+(?:[A-Za-z_]\w*::)?(Set\w*Hooks?)\s*\("
)


def tree_files(source_dir, endings):
    """Every file of the tree whose name ends with one of endings, as a path
    relative to source_dir, in sorted order: hidden folders and the top
    level's build/ left out."""
    for dirpath, dirnames, filenames in os.walk(source_dir):
        rel_dir = os.path.relpath(dirpath, source_dir)
        dirnames[:] = sorted(d for d in dirnames if not d.startswith(".") and not (rel_dir == "." and d == "build"))
        for name in sorted(filenames):
            if name.endswith(endings):
                yield os.path.normpath(os.path.join(rel_dir, name))


def check_hooks(source_dir, text):
    """The ways up outside the module registry: every Set...Hook(s) a header
    outside the tests declares is in the ```hooks block (a name, optionally
    with its class, and "# reason"), and every name there is in such a
    header."""
    problems, listed = [], {}
    m = re.search(r"```hooks\n(.*?)```", text, re.S)
    for line in (m.group(1).splitlines() if m else []):
        words, _, reason = line.partition("#")
        words = words.split()
        if not words:
            continue
        if len(words) != 1 or not reason.strip():
            problems.append(f"the hook list of ARCHITECTURE.md: '{line.strip()}' needs one name and a reason")
            continue
        listed[words[0]] = words[0].split("::")
    declared, header_words = [], []
    for path in tree_files(source_dir, ".h"):
        parts = path.split(os.sep)
        if parts[0] == "Testing" or "Tests" in parts[:-1]:
            continue
        words = set()
        with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                words.update(re.findall(r"\w+", line))
                hook = HOOK_DECLARATION.match(line)
                if hook:
                    declared.append((path, number, hook.group(1)))
        header_words.append(words)
    names = {parts[-1] for parts in listed.values()}
    for path, number, hook in declared:
        if hook not in names:
            problems.append(f"{path}:{number} declares {hook}, which is not in the hook list of ARCHITECTURE.md (with its reason)")
    # A name with its class needs one header that has both.
    for written, parts in sorted(listed.items()):
        if not any(all(part in words for part in parts) for words in header_words):
            problems.append(f"the hook list of ARCHITECTURE.md names {written}, which no header outside the tests declares")
    return problems


def read_manifest(build_dir):
    folders, files, deps, tests, tools, testfiles = [], {}, collections.defaultdict(set), [], set(), set()
    for line in open(os.path.join(build_dir, "orvik_layers.txt"), encoding="utf-8"):
        parts = line.split()
        if not parts:
            continue
        kind = parts[0]
        if kind == "folder":
            folders.append((parts[2], parts[1]))
        elif kind == "file":
            files[parts[2]] = parts[1]
        elif kind == "dep":
            deps[parts[1]].add(parts[2])
        elif kind == "test":
            tests.append((parts[1], parts[2], parts[3], parts[4:]))
        elif kind == "tool":
            tools.add(parts[1])
        elif kind == "testfile":
            testfiles.add(os.path.splitext(parts[1])[0])
    return folders, files, deps, tests, tools, testfiles


README_BYTES = 6144
ARCHITECTURE_CHARACTERS = 20000


def check_docs(source_dir, architecture, folders, files):
    """The map stays a map: every built library is named by the README.md of
    one of its folders (the folders the build names, else those of its
    files), and no README.md but the top one is over README_BYTES."""
    problems = []
    if len(architecture) > ARCHITECTURE_CHARACTERS:
        problems.append(f"ARCHITECTURE.md is {len(architecture)} characters, over {ARCHITECTURE_CHARACTERS}")
    homes = collections.defaultdict(set)
    for folder, lib in folders:
        homes[lib].add(folder)
    for path, lib in files.items():
        if not any(l == lib for _, l in folders):
            homes[lib].add(os.path.dirname(path))
    for lib in sorted(homes):
        named = re.compile(r"\b" + re.escape(lib) + r"\b")
        readmes = [os.path.join(source_dir, f, "README.md") for f in sorted(homes[lib])]
        if not any(os.path.exists(r) and named.search(open(r, encoding="utf-8", errors="replace").read()) for r in readmes):
            problems.append(f"{lib} has no README.md in its folders ({', '.join(sorted(homes[lib]))}) that names it")
    for path in tree_files(source_dir, "README.md"):
        if os.path.basename(path) != "README.md" or path == "README.md":
            continue
        size = os.path.getsize(os.path.join(source_dir, path))
        if size > README_BYTES:
            problems.append(f"{path} is {size} bytes, over {README_BYTES}")
    return problems


def read_kit_headers(source_dir):
    """The headers each kit of External/ lets the engine include: the public
    ones, and those for tests only."""
    kits = {}
    external = os.path.join(source_dir, "External")
    if not os.path.isdir(external):
        return kits
    for kit in sorted(os.listdir(external)):
        folder = os.path.join(external, kit)
        if not os.path.isdir(folder):
            continue
        public, tests = set(), set()
        include_dir = os.path.join(folder, "include")
        for dirpath, _, filenames in os.walk(include_dir):
            for name in filenames:
                public.add(os.path.relpath(os.path.join(dirpath, name), folder))
        try:
            text = open(os.path.join(folder, "README.md"), encoding="utf-8").read()
        except OSError:
            text = ""
        for paragraph in re.split(r"\n\s*\n", text):
            paragraph = paragraph.strip()
            for start, names in (("Public headers:", public), ("Test headers:", tests)):
                if paragraph.startswith(start):
                    names.update(re.findall(r"`([^`]+)`", paragraph))
        kits[kit] = (public, tests)
    return kits


def is_test_code(path):
    """Tests, test tools, benchmarks and fuzz targets."""
    parts = path.split("/")
    return "Tests" in parts or parts[0] in ("Testing", "Tools", "Benchmarks", "Fuzz")


def main():
    build_dir = sys.argv[1]
    source_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    text = open(os.path.join(source_dir, "ARCHITECTURE.md"), encoding="utf-8").read()
    rank, planned_folders, unbuilt = read_order(text)
    orders = read_folder_orders(text)
    folders, files, deps, tests, tools, testfiles = read_manifest(build_dir)
    folders_built = list(folders)
    problems = []

    libraries = set(deps) | {lib for _, lib in folders}
    for lib in sorted(libraries):
        if lib not in rank:
            problems.append(f"{lib} is not in the layer order of ARCHITECTURE.md")
        elif lib in unbuilt:
            problems.append(f"{lib} is built: drop its '(not built yet)' mark in the layers block")
    for order in orders.values():
        problems.extend(order.errors)
    # The block places the folders the build does not name yet.
    built_folders = {folder for folder, _ in folders}
    folders.extend(f for f in planned_folders if f[0] not in built_folders)
    # Longest folder first, so that a nested folder wins over its parent.
    folders.sort(key=lambda f: -len(f[0]))

    def folder_of(path):
        """The library folder that holds a path, with its library."""
        for folder, lib in folders:
            if path.startswith(folder + "/"):
                return folder, lib
        return None, None

    if problems:
        print("\n".join(problems))
        return 1

    def closure(lib):
        seen, stack = set(), [lib]
        while stack:
            for d in deps.get(stack.pop(), ()):
                if d.startswith("Orvik") and d not in seen:
                    seen.add(d)
                    stack.append(d)
        return seen

    def highest(lib):
        """The highest engine library a tool stands on."""
        return max((rank[d] for d in closure(lib) | {lib} if d in rank and d not in tools), default=-1)

    def library_of(path):
        if path in files:
            return files[path]
        stem = os.path.splitext(path)[0]
        for ext in (".cpp", ".c"):
            if stem + ext in files:
                return files[stem + ext]
        for folder, lib in folders:
            if path.startswith(folder + "/"):
                return lib
        return None

    for lib in sorted(deps):
        for d in sorted(deps[lib]):
            if d in rank and rank[d] >= rank[lib]:
                problems.append(f"{lib} depends on {d}, which is not below it")

    include = re.compile(r'\s*#\s*include\s*"([^"]+)"')

    def includes(path):
        try:
            lines = open(os.path.join(source_dir, path), encoding="utf-8", errors="replace")
        except OSError:
            return
        for number, line in enumerate(lines, 1):
            m = include.match(line)
            if m and os.path.exists(os.path.join(source_dir, m.group(1))):
                yield number, m.group(1)

    def allowed(user_rank, target):
        if target is None or target not in rank:
            return True
        if target in tools:
            return highest(target) <= user_rank
        return rank[target] <= user_rank

    header_rank_cache = {}

    def header_rank(path):
        """A tool's header-only helper stands as high as what it includes."""
        if path in header_rank_cache:
            return header_rank_cache[path]
        header_rank_cache[path] = -1
        best = -1
        for _, target in includes(path):
            other = library_of(target)
            if other in tools and is_tool_header(target):
                best = max(best, header_rank(target))
            elif other in rank:
                best = max(best, highest(other) if other in tools else rank[other])
        header_rank_cache[path] = best
        return best

    def is_tool_header(path):
        """A test helper compiled into the test programs that use it (or a
        header-only one): it stands as high as what it includes."""
        stem = os.path.splitext(path)[0]
        if stem in testfiles:
            return True
        return path.endswith(".h") and path not in files and not any(stem + e in files for e in (".cpp", ".c"))

    def allowed_include(user_rank, target):
        other = library_of(target)
        if other in tools and is_tool_header(target):
            return header_rank(target) <= user_rank
        return allowed(user_rank, other)

    # Sources and headers of the libraries.
    for path in tree_files(source_dir, (".h", ".cpp", ".c")):
        # Tests are checked below, against their own library.
        if "Tests" in path.split(os.sep)[:-1]:
            continue
        lib = library_of(path)
        folder, folder_lib = folder_of(path)
        if lib is not None and lib != folder_lib:
            where = f"the folder {folder} ({folder_lib})" if folder else "no library's folder"
            problems.append(f"{path} builds into {lib} but lies in {where}")
        if lib is None or lib not in rank or (lib in tools and is_tool_header(path)):
            continue
        user_rank = highest(lib) if lib in tools else rank[lib]
        order = orders.get(lib)
        tier = order.tier(path) if order else None
        if order and tier is None:
            problems.append(f"{path} ({lib}) has no tier in the folder order of {lib}")
        for number, target in includes(path):
            other = library_of(target)
            if other != lib and not allowed_include(user_rank, target):
                problems.append(f"{path}:{number} ({lib}) includes {target} ({other}), which is above it")
            elif other == lib and tier is not None:
                target_tier = order.tier(target)
                if target_tier is None or target_tier <= tier:
                    continue
                if (path, target) in order.allowed:
                    order.allowed[(path, target)] = True
                    continue
                problems.append(
                    f"{path}:{number} ({order.tiers[tier]}) includes {target} ({order.tiers[target_tier]}), "
                    f"a higher tier of {lib}"
                )

    for order in orders.values():
        for (path, target), used in sorted(order.allowed.items()):
            if not used:
                problems.append(f"the folder order of {order.library} allows {path} to include {target}, which it does not")

    # What the engine includes of the kits.
    kits = read_kit_headers(source_dir)
    kit_include = re.compile(r'\s*#\s*include\s*"External/([^/"]+)/([^"]+)"')
    for path in tree_files(source_dir, (".h", ".cpp", ".c")):
        try:
            lines = open(os.path.join(source_dir, path), encoding="utf-8", errors="replace").readlines()
        except OSError:
            continue
        for number, line in enumerate(lines, 1):
            m = kit_include.match(line)
            if not m or m.group(1) not in kits or path.startswith(f"External/{m.group(1)}/"):
                continue
            public, test_only = kits[m.group(1)]
            header = m.group(2)
            if header in public or (header in test_only and is_test_code(path)):
                continue
            kind = "a test header" if header in test_only else "not a public header"
            problems.append(f"{path}:{number} includes External/{m.group(1)}/{header}, {kind} of the kit")

    # Test programs: what they include and what they link.
    for exe, lib, test_dir, links in tests:
        for d in links:
            if d.startswith("Orvik") and not allowed(rank[lib], d):
                problems.append(f"{exe} ({lib}) links {d}, which is above it")
        for dirpath, _, filenames in os.walk(os.path.join(source_dir, test_dir)):
            for name in filenames:
                if not name.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), source_dir)
                for number, target in includes(path):
                    if "/Tests/" in target and not target.startswith(test_dir + "/"):
                        problems.append(f"{path}:{number} includes {target}, a test header of another folder")
                        continue
                    other = library_of(target)
                    if other is not None and not allowed_include(rank[lib], target):
                        problems.append(f"{path}:{number} (test of {lib}) includes {target} ({other}), which is above it")

    problems.extend(check_docs(source_dir, text, folders_built, files))
    # The ways up that are not the module registry.
    problems.extend(check_hooks(source_dir, text))

    for p in problems:
        print(p)
    print(f"layers: {len(rank)} libraries in order, {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
