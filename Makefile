# make demo   installs what the demo needs, builds the vadiru command, runs it on clips it makes
#             (playing into a window beside the information window when a display answers)
# make test   installs, builds every target, runs every test (Linux, ASan/UBSan, ThreadSanitizer,
#             Windows under Wine) and fuzzes each reader for TEST_FUZZ_SECONDS (20) in the ASan tree;
#             each tree's tests run while the next tree builds (scripts/test-all.sh)
# make build  builds the Linux and the Windows targets
# make fuzz   builds the libFuzzer targets (the ASan tree) and runs both at once for FUZZ_SECONDS (60)
# make install PREFIX=DIR  installs the Linux build for hosts (header, library, simulated board,
#             vadiru, pkg-config and CMake package files); PREFIX defaults to /usr/local
# make package         the Debian package of it (build/linux/vadiru_VERSION_amd64.deb)
# make package-win32   the Windows folder build/win32/vaDiru-win32 and its zip
# make bench  times AddFile, and Prepare with Unprepare, against ffprobe; playback against dd and ffmpeg;
#             capture's writes against dd; the playback's CPU with and without the windows

JOBS   ?= $(shell nproc)
# Most tests sleep on the board's pace or on another process: four run on
# each core. A test that keeps a core busy takes that core's four slots
# (PROCESSORS in tests/CMakeLists.txt).
TEST_JOBS ?= $(shell echo $$((4 * $(JOBS))))
CTEST  := ctest --output-on-failure --timeout 300 -j $(TEST_JOBS)
LINUX  := build/linux
ASAN   := build/asan
TSAN   := build/tsan
WIN32  := build/win32
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 20
# clang 19's ThreadSanitizer knows pthread_mutex_clocklock (14's does not and
# then reports races on everything the gate guards).
TSAN_CC  ?= clang-19
TSAN_CXX ?= clang++-19

PREFIX ?= /usr/local

# Ninja: it schedules the whole tree at once, where make's recursion waits
# target by target. A tree made by another generator is made anew.
GENERATOR ?= Ninja
configure = if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=$(GENERATOR)' $(1)/CMakeCache.txt; then \
	  echo "$(1): made by another generator, made anew"; rm -rf $(1); fi; \
	cmake -G '$(GENERATOR)' -S . -B $(1)

.PHONY: install package package-win32 run-package run-package-win32 test-hosts run-test-hosts run-test-hosts-linux run-test-hosts-win32 run-tests-linux run-tests-asan run-tests-tsan run-tests-win32 run-fuzz
.PHONY: deps build build-linux configure-asan build-asan build-tsan build-win32 build-fuzz test test-linux test-asan test-tsan test-win32 demo fuzz bench clean

deps:
	scripts/install-deps.sh

build: deps build-linux build-win32

# clang: on 2 cores the tree built in 77 s and 139 CPU-s, against 114 s and
# 212 with GCC (GCC still builds the demo and, for Windows, every shared source).
build-linux:
	export CC=clang CXX=clang++; $(call configure,$(LINUX)) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(LINUX) -j $(JOBS)

# One clang tree for AddressSanitizer with UndefinedBehaviorSanitizer: the
# whole suite, and the libFuzzer targets beside it.
configure-asan:
	export CC=clang CXX=clang++; $(call configure,$(ASAN)) -DCMAKE_BUILD_TYPE=Debug -DVADIRU_SANITIZE=ON -DVADIRU_FUZZ=ON

build-asan: configure-asan
	cmake --build $(ASAN) -j $(JOBS)

build-tsan:
	export CC=$(TSAN_CC) CXX=$(TSAN_CXX); $(call configure,$(TSAN)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVADIRU_TSAN=ON
	cmake --build $(TSAN) -j $(JOBS)

# The Wine prefixes are made and the suites listed with the build, each
# program as it is linked: the tests then start at once. Those steps wait
# mostly on Wine starting (the end of the build ran at half the cores on 2),
# so the tree builds with twice the jobs.
build-win32:
	$(call configure,$(WIN32)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
	cmake --build $(WIN32) -j $$((2 * $(JOBS)))
	(cd $(WIN32) && ctest -N >/dev/null); status=$$?; scripts/wine-stop.sh $(WIN32); exit $$status

# test-TREE builds the tree and runs its tests; run-tests-TREE runs the tests
# of a tree already built.
test-linux: build-linux
	$(MAKE) run-tests-linux
test-asan: build-asan
	$(MAKE) run-tests-asan
test-tsan: build-tsan
	$(MAKE) run-tests-tsan
test-win32: build-win32
	$(MAKE) run-tests-win32

run-tests-linux:
	cd $(LINUX) && $(CTEST)

run-tests-asan:
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $(CTEST)

# Child processes inherit the options, so a report in any of them fails its test too.
run-tests-tsan:
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(CTEST)

run-tests-win32:
	(cd $(WIN32) && $(CTEST)); status=$$?; scripts/wine-stop.sh $(WIN32); exit $$status

run-fuzz:
	fuzz/run.sh $(ASAN) $(TEST_FUZZ_SECONDS)

test: deps
	MAKE='$(MAKE)' scripts/test-all.sh

install: build-linux
	cmake --install $(LINUX) --prefix $(PREFIX)

package: build-linux
	$(MAKE) run-package
package-win32: build-win32
	$(MAKE) run-package-win32

# run-package and run-package-win32 package a tree already built. They touch
# neither its configuration nor its Wine server: make test runs them beside
# that tree's tests.
run-package:
	cd $(LINUX) && cpack -G DEB
run-package-win32:
	rm -rf $(WIN32)/vaDiru-win32 $(WIN32)/vaDiru-win32.zip
	cmake --install $(WIN32) --prefix $(WIN32)/vaDiru-win32 --strip
	cd $(WIN32) && cmake -E tar cf vaDiru-win32.zip --format=zip vaDiru-win32

# The example hosts, built against the installed packages and run.
test-hosts: package package-win32
	$(MAKE) run-test-hosts
run-test-hosts:
	examples/test-hosts.sh $(LINUX) $(WIN32); status=$$?; scripts/wine-stop.sh $(WIN32); exit $$status
# Each half alone (make test runs the Linux half beside the Wine tests).
run-test-hosts-linux:
	examples/test-hosts.sh --only linux $(LINUX)
run-test-hosts-win32:
	examples/test-hosts.sh --only windows $(LINUX) $(WIN32); status=$$?; scripts/wine-stop.sh $(WIN32); exit $$status

# The fuzz targets of the ASan tree, and what they need.
build-fuzz: configure-asan
	cmake --build $(ASAN) -j $(JOBS) --target fuzz_avi_reader fuzz_wav_reader fuzz_seeds

fuzz: deps build-fuzz
	fuzz/run.sh $(ASAN) $(FUZZ_SECONDS)

# One table on stdout (progress goes to stderr): each row our figure, the
# peer's on the same bytes, and the median over the rounds of the ratio
# (above 1: vaDiru is faster).
bench:
	@$(MAKE) --no-print-directory deps build-linux >&2
	@printf '%-57s %-20s %-20s %s\n' benchmark 'vaDiru (median)' 'peer (median)' 'ratio (median)'
	@$(LINUX)/bin/addfile_bench $(LINUX)/bench-data
	@$(LINUX)/bin/prepare_bench $(LINUX)/bench-data
	@$(LINUX)/bin/playback_bench $(LINUX)/bench-data
	@$(LINUX)/bin/position_bench $(LINUX)/bench-data
	@$(LINUX)/bin/capture_bench $(LINUX)/bench-data
	@if [ -n "$$DISPLAY" ]; then $(LINUX)/bin/window_bench $(LINUX)/bench-data; \
	else xvfb-run -a $(LINUX)/bin/window_bench $(LINUX)/bench-data; fi

# Only what the Linux demo needs is installed and built; one line per step.
demo:
	@mkdir -p build/demo && scripts/install-deps.sh demo build/demo/install.log
	@scripts/demo.sh build/demo

clean:
	rm -rf build
