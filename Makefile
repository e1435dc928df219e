# Front door: `make run` starts the tool, `make test` runs every test.
PRESET ?= dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build/$(PRESET)

.PHONY: all build run tools test test-all asan clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake --preset $(PRESET)

build: $(BUILD)/CMakeCache.txt
	cmake --build --preset $(PRESET) -j $(JOBS)

# diy2lvb and lvbtool, optimised, into build/tools; the build's own output only when it fails.
TOOLS_LOG := build/tools-build.log
TOOLS_TARGETS ?= diy2lvb lvbtool
tools:
	@echo "building $(TOOLS_TARGETS) (optimised) in build/tools ..."
	@mkdir -p build && { cmake --preset tools && cmake --build --preset tools -j $(JOBS) --target $(TOOLS_TARGETS); } \
	  >$(TOOLS_LOG) 2>&1 || { cat $(TOOLS_LOG); exit 1; }

# Only diy2lvb, then its first prompt.
run:
	@$(MAKE) --no-print-directory tools TOOLS_TARGETS=diy2lvb
	@build/tools/diy2lvb

# The quick loop: every test but those labelled slow (the .exe under Wine, the
# .js under Node, the README's commands in a fresh copy of the tree).
test: build
	ctest --preset $(PRESET) -j $(JOBS) -LE slow

# Every test. The checks under Wine and Node run what dist/ holds: what a
# developer built there is built again first, so a stale copy is never what they test.
test-all: build
	@if [ -f dist/diy2lvb.exe ] && command -v x86_64-w64-mingw32-g++ >/dev/null; then \
	  $(MAKE) --no-print-directory windows >/dev/null || exit 1; fi
	@if [ -d dist/node ] && command -v emcmake >/dev/null; then \
	  $(MAKE) --no-print-directory web >/dev/null || exit 1; fi
	ctest --preset $(PRESET) -j $(JOBS)

# The sources as .clang-format lays them out (the generated code page table aside).
FORMAT_SOURCES = $(shell git ls-files '*.cpp' '*.h' | grep -v '^text/cp936_table.cpp$$')
.PHONY: check-format format
check-format:
	@clang-format --dry-run --Werror $(FORMAT_SOURCES) && echo "check-format: $(words $(FORMAT_SOURCES)) files as .clang-format lays them out"
format:
	clang-format -i $(FORMAT_SOURCES)

asan:
	$(MAKE) test PRESET=asan

# The readers of one description on two threads under ThreadSanitizer:
# const look-ups share nothing.
.PHONY: tsan
tsan:
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# The unit tests built for 32-bit x86 (g++-multilib), where size_t is as
# narrow as under WebAssembly.
.PHONY: test32
test32:
	cmake --preset linux32
	cmake --build --preset linux32 -j $(JOBS)
	ctest --preset linux32

clean:
	rm -rf build

# Fuzzing (clang, libFuzzer): each target runs FUZZ_SECONDS on a work corpus
# seeded from fuzz/seeds and examples/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := conversion_fuzzer description_fuzzer index_fast_path_fuzzer level_reader_fuzzer lint_fuzzer message_reader_fuzzer streamed_compile_fuzzer
.PHONY: fuzz
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  case $$t in level_reader_fuzzer) seeds="examples/*.lvb";; message_reader_fuzzer) seeds="fuzz/seeds/lsp/*";; *) seeds="fuzz/seeds/*.ini examples/*.ini";; esac; \
	  cp -n $$seeds build/fuzz/corpus/$$t/ 2>/dev/null || true; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  build/fuzz/$$t build/fuzz/corpus/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=build/fuzz/ >build/fuzz/$$t.log 2>&1; \
	  status=$$?; tail -12 build/fuzz/$$t.log; [ $$status -eq 0 ] || exit 1; \
	done

# A mutation sweep over the fast paths and the rules of the format: one
# change at a time, built in a copy of the tree (build/mutation), the
# description tests run; survivors are listed. Slow (about half a minute a
# mutant of a header), so not in CI; SWEEP_ARGS="--every 3" or "--files ..."
# for a shorter one.
.PHONY: mutation-sweep
mutation-sweep:
	python3 tools/mutation_sweep.py --jobs $(JOBS) $(SWEEP_ARGS)

# Benchmarks (figures, never pass/fail): whole runs against the floor program
# (also pinned to one processor), then the in-process parse and compile with
# their growth fit.
.PHONY: bench
bench:
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	build/bench/whole_run_bench
	build/bench/parse_compile_bench
	build/bench/checksum_bench
	build/bench/language_server_bench

# diy2lvb.exe for Windows (mingw-w64) into dist/; windows-test runs its unit
# tests under Wine.
.PHONY: windows windows-test
windows:
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target diy2lvb lvbtool
	mkdir -p dist
	cp build/windows/diy2lvb.exe build/windows/lvbtool.exe dist/

windows-test: windows
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows

# Installs the optimised programs, man pages, completion and docs under PREFIX.
PREFIX ?= /usr/local
.PHONY: install
install:
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cmake --install build/package --prefix $(PREFIX)

# The authors' guide with its name lists made anew from the name tables.
.PHONY: guide
guide: build
	$(BUILD)/guide_tables docs/guide.zh.md > docs/guide.zh.md.new
	mv docs/guide.zh.md.new docs/guide.zh.md

# The Debian package and the Windows zip into dist/. SOURCE_DATE_EPOCH (the
# time of the last commit unless given) dates everything in them, so the
# same commit always gives the same bytes.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
.PHONY: package
package:
	umask 022 && $(if $(SOURCE_DATE_EPOCH),export SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) &&) export TZ=UTC && \
	for preset in package package-windows; do \
	  cmake --preset $$preset >/dev/null && \
	  cmake --build --preset $$preset -j $(JOBS) || exit 1; \
	done && \
	rm -rf build/vsix/deb build/vsix/zip && \
	bash editors/vscode/package_vsix.sh build/vsix build/vsix/deb >/dev/null && \
	bash editors/vscode/package_vsix.sh build/vsix build/vsix/zip win32-x64 build/package-windows/lvbtool.exe >/dev/null && \
	$(MAKE) --no-print-directory web >/dev/null && \
	for preset in package:deb package-windows:zip; do \
	  cmake --preset $${preset%:*} -DDIY2LVB_VSIX="$$(ls $(CURDIR)/build/vsix/$${preset#*:}/*.vsix)" \
	    -DDIY2LVB_PAGE="$(CURDIR)/dist/web/关卡编辑器.html" >/dev/null && \
	  (cd build/$${preset%:*} && cpack) || exit 1; \
	done

# The VS Code extension into dist/: diy2lvb-VERSION.vsix for every platform
# (lvbtool from PATH or the setting) and diy2lvb-win32-x64-VERSION.vsix that
# carries lvbtool.exe; npm installs what editors/vscode/package-lock.json
# names and @vscode/vsce under build/vsix (never into the tree).
.PHONY: vsix
vsix: windows
	bash editors/vscode/package_vsix.sh build/vsix dist
	bash editors/vscode/package_vsix.sh build/vsix dist win32-x64 build/windows/lvbtool.exe

# The WebAssembly build (emscripten): the page into dist/web/, diy2lvb and
# lvbtool for Node (on the real file system) into dist/node/. Debian's
# emscripten needs acorn from Node's shared modules.
NODE_MODULES := $(or $(patsubst %/acorn,%,$(firstword $(shell dpkg -L node-acorn 2>/dev/null | grep '/nodejs/acorn$$'))),/usr/share/nodejs)
# The page's editor is bundled by esbuild from web/package-lock.json
# (npm ci into build/web-page, once a lock file); dist/web/关卡编辑器.html is
# the same page as one file, for the packages.
.PHONY: web web-test
web:
	NODE_PATH=$(NODE_MODULES) cmake --preset web
	NODE_PATH=$(NODE_MODULES) cmake --build --preset web -j $(JOBS)
	rm -rf dist/web dist/node
	mkdir -p dist/web dist/node
	bash web/build_page.sh build/web-page build/web/diy2lvb-core.js dist/web
	cp build/web/diy2lvb.js build/web/lvbtool.js dist/node/

# The unit tests under Node, the process tests and the acceptance cases with
# the programs for Node, then the page in headless Chromium (Debian's python3
# has its selenium) against the native build's bytes.
PAGE_PYTHON ?= /usr/bin/python3
web-test: web build
	ctest --preset web
	ctest --preset $(PRESET) -j $(JOBS) -R WebAssemblyUnderNode
	@if [ -d ../shared/acceptance ]; then \
	  python3 ../shared/acceptance/check.py -j $(JOBS) node "$(CURDIR)/dist/node/diy2lvb.js"; fi
	$(PAGE_PYTHON) web/tests/page_test.py --lvbtool $(BUILD)/lvbtool
	$(PAGE_PYTHON) web/tests/page_test.py --lvbtool $(BUILD)/lvbtool --page dist/web/关卡编辑器.html \
	  PageTest.test_02_a_misspelt_name_is_found_on_its_line_and_its_quick_fix_mends_it \
	  PageTest.test_05_each_template_compiles_and_saves_as_lvbtool_gives PageTest.test_90_no_request_leaves_the_page \
	  PageTest.test_91_the_console_shows_no_error

# Figures: a 9999-wave description compiled natively, by lvbtool for Node, by
# the page's core under Node and in the page in headless Chromium.
.PHONY: bench-web
bench-web: web
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target lvbtool
	$(PAGE_PYTHON) web/bench/page_bench.py --lvbtool build/release/lvbtool
