#!/usr/bin/env python3
"""Compiles every program source that the build compiles inside a unity batch on its own, syntax
only, with the flags the build recorded for its batch, so that a source that uses a header only
an earlier source of its batch includes is found. clang parses: a batch's precompiled header
(the one header the build puts before every source) is made once for clang with its template
instantiations in it, which makes a source's parse a fraction of what GCC's header costs to load.

The first source of a batch is left out (the build already compiled it with nothing before it),
but not in the engines and the platform layer: they must parse with clang as well, so that they
stay standard C++ that more than one compiler accepts, and every one of their sources is parsed
with clang's word final. Elsewhere a source clang rejects is compiled once more by the build's
compiler, which has the last word (clang 14 lacks a few C++20 forms GCC takes). The benchmarks
and galleries, which the default build leaves out, are no part of the program and not parsed.
A source whose text, flags and headers (every header of the tree its batch read, from the build's
dependency log) were accepted before is not compiled again; the stamps of accepted sources are
kept outside the build folder (VELQA_ALONE_CACHE, else ~/.cache/velqa/sources-alone), so a fresh
build folder or another checkout of the same texts reuses them. Prints each rejected source with
the compiler's messages; exit code 1 then.

Every header of the program stands alone too, and without the precompiled header: the build puts
that header before every source, so a source's parse cannot see a header that uses a name only the
precompiled header declares. Each header is parsed as the only line of a unit, with the flags of a
unit the build compiled that read it and nothing before it; the build's compiler has the last word
outside the engines and the platform layer, as for sources. A header no unit of the build read is
no part of the program's build and is not parsed.

    tools/check_sources_alone.py <build folder> [clang++]
    tools/check_sources_alone.py --self-test    plant a source that leans on its batch and a header
                                                that leans on the precompiled header, show them caught
"""
import concurrent.futures
import hashlib
import json
import os
import resource
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# What only concerns the object file and its dependency file.
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD"}
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)
UNITY_FILE = re.compile(r"/Unity/unity_[^/]*\.(cxx|c)$")
NOT_PROGRAM = ("tests/", "bench/")
# The engines and the platform layer must parse with clang as well, so that they stay standard C++
# that more than one compiler accepts: each of their sources is parsed, and clang's word is final.
CLANG_FOLDERS = ("engines/", "platform/")


def batch_sources(path):
    with open(path, encoding="utf-8") as f:
        return UNITY_INCLUDE.findall(f.read())


def command_words(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def build_compiler_arguments(entry, source):
    """The build's own command for source alone, syntax only (its precompiled header kept)."""
    words = command_words(entry)
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in DROPPED_WITH_VALUE:
            skip = True
        elif word not in DROPPED and word != entry["file"]:
            kept.append(word)
    return kept + ["-fsyntax-only", source]


def alone_arguments(entry, clang):
    """The batch's flags for clang, without its file and its precompiled header:
    (arguments, the header the build puts before every source or None)."""
    words = command_words(entry)
    kept = [clang]
    header = None
    skip = None
    for word in words[1:]:
        if skip:
            if skip == "-include" and word.endswith("cmake_pch.hxx"):
                header = word
            elif skip == "-include":
                kept += [skip, word]
            skip = None
            continue
        if word in DROPPED_WITH_VALUE or word == "-include":
            skip = word
            continue
        if word in DROPPED or word == entry["file"]:
            continue
        kept.append(word)
    return kept + ["-fsyntax-only", "-w"], header


def header_key(arguments, header):
    """What a precompiled header must agree on with a unit: its header and the language and code
    flags (not the include folders or the macros, as the build's shared header does not either)."""
    return (header,) + tuple(w for w in arguments[1:] if not w.startswith(("-I", "-D", "-isystem"))
                             and not w.startswith("/"))


def make_header(arguments, header, folder, directory):
    """clang's precompiled header of header with the unit's flags; None when clang cannot make it
    (the units then read the header itself)."""
    key = hashlib.sha256("\0".join(header_key(arguments, header)).encode()).hexdigest()[:20]
    pch = os.path.join(folder, key + ".pch")
    if os.path.exists(pch):
        return pch
    part = f"{pch}.part{os.getpid()}"
    words = [w for w in arguments if w != "-fsyntax-only"]
    run = subprocess.run(words + ["-fpch-instantiate-templates", "-x", "c++-header", header, "-o", part],
                         cwd=directory, capture_output=True)
    if run.returncode != 0:
        return None
    os.replace(part, pch)
    return pch


def output_of(entry):
    if "output" in entry:
        return entry["output"]
    words = command_words(entry)
    return words[words.index("-o") + 1] if "-o" in words else None


def dependency_log(build):
    """object (as the build names it) -> the files its last compile read, from ninja's log."""
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    deps = {}
    current = None
    for line in run.stdout.splitlines():
        if line and not line[0].isspace():
            current = line.split(":", 1)[0]
            deps[current] = []
        elif line.strip() and current is not None:
            deps[current].append(line.strip())
    return deps


class Digests:
    """Digests of file texts, each file read once; the tree's and the build's files only."""

    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)
        self.known = {}

    def relative(self, path):
        real = os.path.realpath(path)
        for base, mark in ((self.build, "<build>"), (self.root, "<root>")):
            if real.startswith(base + os.sep):
                return mark + real[len(base):]
        return None

    def of(self, path):
        if path not in self.known:
            name = self.relative(path)
            if name is None or path.endswith((".gch", ".pch")) or not os.path.isfile(path):
                self.known[path] = ""
            else:
                with open(path, "rb") as f:
                    self.known[path] = name + hashlib.sha256(f.read()).hexdigest()
        return self.known[path]

    def spelled(self, words):
        """The words with the checkout's and the build folder's paths put neutrally."""
        out = []
        for word in words:
            for base, mark in ((self.build, "<build>"), (self.root, "<root>")):
                word = word.replace(base, mark)
            out.append(word)
        return out


def compiler_identity(compiler, seen={}):
    if compiler not in seen:
        run = subprocess.run([compiler, "--version"], capture_output=True, text=True)
        seen[compiler] = run.stdout
    return seen[compiler]


def in_tree(source, root):
    return not os.path.relpath(source, root).startswith(("..", "build/"))


def tree_headers(root, digests):
    """Every header of the tree, for units the build did not compile (no dependency log)."""
    found = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        found += [digests.of(os.path.join(folder, n)) for n in sorted(names) if n.endswith((".h", ".hpp", ".inc", ".def"))]
    return found


def clang_only(source, root):
    return os.path.relpath(source, root).startswith(CLANG_FOLDERS)


def sources_to_parse(entry, built, root):
    """What of a compile entry is parsed alone: of a unit the build compiled, every program source
    of a batch after its first, and every engine and platform source; of one it left out (the
    review programs), nothing."""
    unity = bool(UNITY_FILE.search(entry["file"]))
    batch = batch_sources(entry["file"]) if unity else [entry["file"]]
    if not built:
        # Only the review programs are left out of the build; they are no part of the program, and
        # before their build has run, a gallery's own meta-object file does not even exist.
        return []

    def wanted(at, source):
        relative = os.path.relpath(source, root)
        if not in_tree(source, root) or relative.startswith(NOT_PROGRAM) or "/tests/" in relative:
            return False
        return clang_only(source, root) or (unity and at > 0)

    return [s for at, s in enumerate(batch) if wanted(at, s)]


def is_current(entry, deps):
    """Whether the build compiled the entry as it is now: in the dependency log, and its object
    not older than the unit (a review program built once and left since is not)."""
    output = output_of(entry)
    if not output or output not in deps:
        return False
    try:
        made = os.path.getmtime(os.path.join(entry["directory"], output))
        return made >= os.path.getmtime(entry["file"])
    except OSError:
        return False


def jobs_of(entries, root, build, clang):
    """(entry, arguments, precompiled header or None, source, stamp name) of each source to
    compile alone."""
    digests = Digests(root, build)
    deps = dependency_log(build)
    everything = None
    jobs = []
    entries = [e for e in entries if os.path.exists(e["file"])]
    # A source the build compiled with nothing before it (first of a batch, or a unit of its own) is
    # shown to stand alone already, and one several targets compile (a library and its sanitizer
    # copy) is parsed once, under a batch with a precompiled header where there is one: the flags
    # that differ between them change nothing of what a source includes.
    alone_in_build = set()
    for entry in entries:
        if is_current(entry, deps):
            unity = bool(UNITY_FILE.search(entry["file"]))
            alone_in_build.update(batch_sources(entry["file"])[:1] if unity else [entry["file"]])
    prepared = [(entry, alone_arguments(entry, clang)) for entry in entries]
    prepared.sort(key=lambda p: p[1][1] is None)
    queued = set()
    for entry, (arguments, header) in prepared:
        built = is_current(entry, deps)
        sources = [s for s in sources_to_parse(entry, built, root)
                   if s not in queued and (clang_only(s, root) or s not in alone_in_build)]
        if not sources:
            continue
        queued.update(sources)
        if built:
            read = deps[output_of(entry)]
            headers = sorted({digests.of(os.path.join(entry["directory"], p)) for p in read} - {""})
        else:
            everything = everything if everything is not None else tree_headers(root, digests)
            headers = everything
        for source in sources:
            key = hashlib.sha256()
            key.update(compiler_identity(clang).encode())
            key.update("\0".join(digests.spelled(arguments + [header or ""])).encode())
            key.update(digests.of(source).encode())
            key.update("\0".join(headers).encode())
            jobs.append((entry, arguments, header, source, key.hexdigest()))
    return jobs


HEADER_SUFFIXES = (".h", ".hpp")


def program_header(path, root):
    """Whether path is a header of the program (not of a test, a benchmark or a tool)."""
    relative = os.path.relpath(path, root)
    return (relative.endswith(HEADER_SUFFIXES) and in_tree(path, root) and not relative.startswith(NOT_PROGRAM)
            and not relative.startswith("tools/") and "/tests/" not in relative)


def header_jobs(entries, root, build, clang):
    """(entry, arguments, None, header, stamp name) of each program header to parse on its own,
    under the flags of the first current unit that read it (its library's include folders), with
    no precompiled header."""
    digests = Digests(root, build)
    deps = dependency_log(build)
    by_output = {output_of(e): e for e in entries if os.path.exists(e["file"])}
    owner = {}
    for output, read in deps.items():
        entry = by_output.get(output)
        if entry is None or not is_current(entry, deps):
            continue
        for path in read:
            real = os.path.realpath(os.path.join(entry["directory"], path))
            # A build folder's dependency log can still name a header moved or removed since.
            if real not in owner and os.path.exists(real) and program_header(real, root):
                owner[real] = (entry, read)
    jobs = []
    for header in sorted(owner):
        entry, read = owner[header]
        arguments, _ = alone_arguments(entry, clang)
        headers = sorted({digests.of(os.path.join(entry["directory"], p)) for p in read} - {""})
        key = hashlib.sha256(b"header\0")
        key.update(compiler_identity(clang).encode())
        key.update("\0".join(digests.spelled(arguments)).encode())
        key.update(digests.of(header).encode())
        key.update("\0".join(headers).encode())
        jobs.append((entry, arguments, None, header, key.hexdigest()))
    return jobs


def header_unit(header):
    return f'#include "{header}"\n'


# A header's parse alone is mostly the parse of the Qt and standard headers it reaches. Those it
# reaches anyway: what it includes, and what the tree's headers it includes include, outside any
# #if. So a header is parsed after a precompiled header of the heaviest of those outside headers,
# which its parse would read itself; all it could name besides its includes' declarations is still
# missing there, and a parse that fails is made again without it before anything is reported.
DIRECTIVE = re.compile(r'^[ \t]*#[ \t]*(include|if|ifdef|ifndef|elif|else|endif|define|undef)\b[ \t]*'
                       r'(?:([<"])([^>"\n]+)[>"])?(.*)$', re.M)
COMMENT = re.compile(r'/\*.*?\*/|//[^\n]*', re.S)


def include_folders(arguments):
    folders, words = [], iter(arguments)
    for word in words:
        if word.startswith("-I"):
            folders.append(word[2:] or next(words, ""))
    return folders


def top_level_includes(path):
    """[(quoted, name)] of the includes of a file outside any #if (an include guard's block counts
    as outside), or None when the file defines or undefines a macro before its last include, which
    could change what an outside header declares."""
    with open(path, encoding="utf-8", errors="replace") as f:
        directives = DIRECTIVE.findall(COMMENT.sub("", f.read()))
    guard = (len(directives) >= 2 and directives[0][0] == "ifndef" and directives[1][0] == "define"
             and directives[0][3].split()[:1] == directives[1][3].split()[:1])
    depth, includes, defined_before = (-1 if guard else 0), [], False
    for kind, quote, name, _ in directives[2:] if guard else directives:
        if kind in ("if", "ifdef", "ifndef"):
            depth += 1
        elif kind == "endif":
            depth -= 1
        elif kind in ("define", "undef") and depth <= 0:
            defined_before = True
        elif kind == "include" and depth <= 0 and name:
            if defined_before:
                return None
            includes.append((quote == '"', name))
    return includes


def outside_headers(header, folders, root):
    """The outside headers (named as written) that the header reaches through its own includes and
    those of the tree's headers it includes; None when that cannot be told safely."""
    reached, seen, pending = set(), set(), [os.path.realpath(header)]
    while pending:
        path = pending.pop()
        if path in seen:
            continue
        seen.add(path)
        includes = top_level_includes(path)
        if includes is None:
            return None
        for quoted, name in includes:
            places = ([os.path.dirname(path)] if quoted else []) + folders
            found = next((os.path.realpath(os.path.join(d, name)) for d in places
                          if os.path.isfile(os.path.join(d, name))), None)
            if found and in_tree(found, root):
                pending.append(found)
            elif not quoted:
                reached.add(name)
    return reached


class BaseHeaders:
    """The outside header a header's parse starts from, and its precompiled form, one per outside
    header and flags; the weight of an outside header is how many files its preprocessing reads."""

    def __init__(self, root, folder):
        self.root = root
        self.folder = folder
        self.weights = {}

    def weight(self, name, arguments, directory):
        key = (name, header_key(arguments, None))
        if key not in self.weights:
            run = subprocess.run(arguments[:-2] + ["-E", "-M", "-x", "c++", "-"], input=f"#include <{name}>\n",
                                 cwd=directory, capture_output=True, text=True)
            self.weights[key] = run.stdout.count("\\\n") if run.returncode == 0 else -1
        return self.weights[key]

    def choose(self, entry, arguments, header):
        """(outside header, its precompiled header's path) to parse header after, or None."""
        if unit_language(entry) != "c++":
            return None
        reached = outside_headers(header, include_folders(arguments), self.root)
        if not reached:
            return None
        weights = {name: self.weight(name, arguments, entry["directory"]) for name in sorted(reached)}
        name = max(weights, key=weights.get)
        if weights[name] <= 0:
            return None
        key = hashlib.sha256("\0".join(header_key(arguments, "<" + name + ">")).encode()).hexdigest()[:20]
        return name, os.path.join(self.folder, "base-" + key + ".pch")

    @staticmethod
    def make(name, pch, arguments, directory):
        """The precompiled header of one outside header; False when clang cannot make it."""
        if os.path.exists(pch):
            return True
        part = f"{pch}.part{os.getpid()}"
        words = [w for w in arguments if w != "-fsyntax-only"]
        run = subprocess.run(words + ["-fpch-instantiate-templates", "-x", "c++-header", "-", "-o", part],
                             input=f"#include <{name}>\n", cwd=directory, capture_output=True, text=True)
        if run.returncode != 0:
            return False
        os.replace(part, pch)
        return True


def unit_language(entry):
    """A header is parsed in the language of the unit it is read by (a flat engine header by a C
    unit as C)."""
    return "c" if entry["file"].endswith(".c") else "c++"


def build_compiler_header_arguments(entry):
    """The build's own command for a unit of stdin, syntax only, without its precompiled header."""
    words = build_compiler_arguments(entry, "-")
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word == "-include":
            skip = True
        elif word != "-Winvalid-pch":
            kept.append(word)
    return kept[:-1] + ["-x", unit_language(entry), "-"]


def check(build, root, stamps, clang, workers):
    """(sources compiled, [(source, messages)] rejected)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    os.makedirs(stamps, exist_ok=True)
    jobs = jobs_of(entries, root, build, clang) + header_jobs(entries, root, build, clang)
    pending = [job for job in jobs if not os.path.exists(os.path.join(stamps, job[4]))]
    folder = os.path.join(build, "sources-alone-pch")
    os.makedirs(folder, exist_ok=True)
    wanted = {}
    for entry, arguments, header, _, _ in pending:
        if header:
            wanted.setdefault(header_key(arguments, header), (arguments, header, entry["directory"]))

    bases = BaseHeaders(root, folder)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        made = dict(zip(wanted, pool.map(lambda w: make_header(w[0], w[1], folder, w[2]), wanted.values())))
        based = dict(zip((job[3] for job in pending),
                         pool.map(lambda job: bases.choose(job[0], job[1], job[3]) if job[3].endswith(HEADER_SUFFIXES)
                                  else None, pending)))
        base_made = {}
        for job in pending:
            if based.get(job[3]):
                base_made.setdefault(based[job[3]][1], (based[job[3]][0], job[1], job[0]["directory"]))
        base_made = dict(zip(base_made, pool.map(lambda b: BaseHeaders.make(b[1][0], b[0], b[1][1], b[1][2]),
                                                 base_made.items())))

        def one(job):
            entry, arguments, header, source, stamp = job
            if source.endswith(HEADER_SUFFIXES):
                # A header alone: the only line of a unit, after at most the outside header it
                # reaches itself; a failure there is asked again with nothing before it.
                unit = arguments + ["-x", unit_language(entry), "-"]
                base = based.get(source)
                run = None
                if base and base_made.get(base[1]):
                    run = subprocess.run(unit[:1] + ["-include-pch", base[1]] + unit[1:], input=header_unit(source),
                                         cwd=entry["directory"], capture_output=True, text=True)
                if run is None or run.returncode != 0:
                    run = subprocess.run(unit, input=header_unit(source), cwd=entry["directory"],
                                         capture_output=True, text=True)
                if run.returncode != 0 and not clang_only(source, root):
                    run = subprocess.run(build_compiler_header_arguments(entry), input=header_unit(source),
                                         cwd=entry["directory"], capture_output=True, text=True)
            else:
                pch = made.get(header_key(arguments, header)) if header else None
                before = ["-include-pch", pch] if pch else (["-include", header] if header else [])
                run = subprocess.run(arguments[:1] + before + arguments[1:] + [source], cwd=entry["directory"],
                                     capture_output=True, text=True)
                if run.returncode != 0 and not clang_only(source, root):
                    # clang 14 lacks a few C++20 forms GCC takes (a structured binding a lambda
                    # captures): the build's compiler has the last word.
                    run = subprocess.run(build_compiler_arguments(entry, source), cwd=entry["directory"],
                                         capture_output=True, text=True)
            if run.returncode == 0:
                open(os.path.join(stamps, stamp), "w").close()
                return None
            return source, run.stderr

        rejected = [r for r in pool.map(one, pending) if r]
    return len(pending), rejected


def self_test():
    clang = shutil.which("clang++")
    if not clang or not shutil.which("ninja"):
        print("check_sources_alone self-test: no clang++ or ninja", file=sys.stderr)
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        build = os.path.join(root, "build")
        unity = os.path.join(build, "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))
        first = os.path.join(root, "lib", "first.cpp")
        second = os.path.join(root, "lib", "second.cpp")
        os.makedirs(os.path.dirname(first))
        with open(first, "w") as f:
            f.write("#include <string>\nstd::string first_name() { return \"a\"; }\n")
        # Leans on the string header the first source of its batch includes.
        with open(second, "w") as f:
            f.write("std::string second_name() { return \"b\"; }\n")
        with open(unity, "w") as f:
            f.write(f'/* generated by CMake */\n\n#include "{first}"\n\n#include "{second}"\n\n')
        entry = {"directory": build, "file": unity, "output": "unity.o",
                 "command": f"c++ -std=c++20 -o unity.o -c {unity}"}
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump([entry], f)
        # The batch built once, so that ninja's log holds what it read.
        with open(os.path.join(build, "build.ninja"), "w") as f:
            f.write("rule cc\n  command = c++ -std=c++20 -MD -MF $out.d -o $out -c $in\n  deps = gcc\n"
                    f"  depfile = $out.d\nbuild unity.o: cc {unity}\n")
        if subprocess.run(["ninja", "-C", build], capture_output=True).returncode != 0:
            print("check_sources_alone self-test: the batch does not build", file=sys.stderr)
            return 1
        stamps = os.path.join(root, "stamps")

        def expect(what, compiled, rejected):
            nonlocal failed
            got = check(build, root, stamps, clang, 2)
            names = [os.path.basename(source) for source, _ in got[1]]
            if (got[0], names) != (compiled, rejected):
                print(f"check_sources_alone self-test: {what}: compiled {got[0]}, rejected {names}; "
                      f"expected {compiled}, {rejected}", file=sys.stderr)
                failed += 1

        expect("a source that leans on its batch", 1, ["second.cpp"])
        header = os.path.join(root, "lib", "name.h")
        with open(header, "w") as f:
            f.write("#include <string>\n")
        with open(second, "w") as f:
            f.write('#include "name.h"\nstd::string second_name() { return "b"; }\n')
        subprocess.run(["ninja", "-C", build], capture_output=True)
        # The source and the header it now reads.
        expect("the source mended", 2, [])
        expect("an accepted source again", 0, [])
        with open(header, "w") as f:
            f.write("#include <string>\n#include <vector>\n")
        expect("a header of its batch changed", 2, [])
        # A header that uses what only the precompiled header declares: every source that reads it
        # has that header before it, so only the header's own parse sees the fault.
        pch = os.path.join(build, "cmake_pch.hxx")
        with open(pch, "w") as f:
            f.write("#include <string>\n")
        leaning = os.path.join(root, "lib", "leaning.h")
        with open(leaning, "w") as f:
            f.write("#pragma once\nstd::string leaning_name();\n")
        user = os.path.join(root, "lib", "user.cpp")
        with open(user, "w") as f:
            f.write('#include "leaning.h"\nstd::string leaning_name() { return "c"; }\n')
        user_entry = {"directory": build, "file": user, "output": "user.o",
                      "command": f"c++ -std=c++20 -include {pch} -o user.o -c {user}"}
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump([entry, user_entry], f)
        with open(os.path.join(build, "build.ninja"), "a") as f:
            f.write(f"rule pcc\n  command = c++ -std=c++20 -include {pch} -MD -MF $out.d -o $out -c $in\n"
                    f"  deps = gcc\n  depfile = $out.d\nbuild user.o: pcc {user}\n")
        if subprocess.run(["ninja", "-C", build], capture_output=True).returncode != 0:
            print("check_sources_alone self-test: the unit with a precompiled header does not build", file=sys.stderr)
            return 1
        expect("a header that leans on the precompiled header", 1, ["leaning.h"])
        with open(leaning, "w") as f:
            f.write("#pragma once\n#include <string>\nstd::string leaning_name();\n")
        subprocess.run(["ninja", "-C", build], capture_output=True)
        expect("the header mended", 1, [])
        # A header parsed after the outside header it reaches through a header of the tree is
        # still told of a name that outside header does not declare, and passes once it includes it.
        with open(leaning, "w") as f:
            f.write('#pragma once\n#include "name.h"\nstd::string leaning_name();\nstd::map<int, int> leaning_map();\n')
        subprocess.run(["ninja", "-C", build], capture_output=True)
        expect("a header that leans past the outside header it reaches", 1, ["leaning.h"])
        if not any(n.startswith("base-") for n in os.listdir(os.path.join(build, "sources-alone-pch"))):
            print("check_sources_alone self-test: no header was parsed after an outside header", file=sys.stderr)
            failed += 1
        with open(leaning, "w") as f:
            f.write('#pragma once\n#include "name.h"\n#include <map>\nstd::string leaning_name();\n'
                    'std::map<int, int> leaning_map();\n')
        subprocess.run(["ninja", "-C", build], capture_output=True)
        expect("a header that reaches its outside headers through the tree", 1, [])
        # A unit the build leaves out (a review program's, whose moc file may not exist yet) is not
        # parsed at all.
        gallery = os.path.join(root, "lib", "gallery.cpp")
        with open(gallery, "w") as f:
            f.write('int gallery_main() { return 0; }\n#include "gallery.moc"\n')
        review = os.path.join(build, "Unity", "unity_1_cxx.cxx")
        with open(review, "w") as f:
            f.write(f'/* generated by CMake */\n\n#include "{first}"\n\n#include "{gallery}"\n\n')
        with open(os.path.join(build, "compile_commands.json"), "w") as f:
            json.dump([entry, user_entry, {"directory": build, "file": review, "output": "gallery.o",
                               "command": f"c++ -std=c++20 -o gallery.o -c {review}"}], f)
        expect("a unit the build left out", 0, [])
    return 1 if failed else 0


def main():
    if "--self-test" in sys.argv[1:]:
        return self_test()
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    clang = sys.argv[2] if len(sys.argv) > 2 else "clang++"
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    stamps = os.environ.get("VELQA_ALONE_CACHE") or os.path.join(cache, "velqa", "sources-alone")
    # The processors this process may use, not the machine's: a run held to two of them would
    # otherwise keep a parse for every processor of the machine in memory at once.
    workers = int(os.environ.get("VELQA_JOBS") or len(os.sched_getaffinity(0)) or 2)
    compiled, rejected = check(build, root, stamps, clang, workers)
    for source, messages in rejected:
        print(f"{os.path.relpath(source, root)} does not compile on its own:\n{messages}", file=sys.stderr)
    # Its own share of the test phase it runs beside, for tools/cold_run.sh's table.
    spent = sum(getattr(resource.getrusage(who), field) for who in (resource.RUSAGE_SELF, resource.RUSAGE_CHILDREN)
                for field in ("ru_utime", "ru_stime"))
    print(f"sources alone: {compiled - len(rejected)} of {compiled} compiled on their own accepted "
          f"(the others were accepted before), {spent:.0f} s of processor time")
    return 1 if rejected else 0


if __name__ == "__main__":
    sys.exit(main())
