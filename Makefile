# make demo   installs what the demo needs, builds the vadiru command, runs it on clips it makes
#             (playing into a window beside the information window when a display answers)
# make test   installs, builds every target, runs every test (Linux, ASan/UBSan, ThreadSanitizer,
#             Windows under Wine) and fuzzes each reader for TEST_FUZZ_SECONDS (20) in the ASan tree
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

.PHONY: install package package-win32 test-hosts
.PHONY: deps build build-linux configure-asan build-asan build-tsan build-win32 build-fuzz test test-linux test-asan test-tsan test-win32 demo fuzz bench clean

deps:
	scripts/install-deps.sh

build: deps build-linux build-win32

build-linux:
	cmake -S . -B $(LINUX) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(LINUX) -j $(JOBS)

# One clang tree for AddressSanitizer with UndefinedBehaviorSanitizer: the
# whole suite, and the libFuzzer targets beside it.
configure-asan:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVADIRU_SANITIZE=ON -DVADIRU_FUZZ=ON

build-asan: configure-asan
	cmake --build $(ASAN) -j $(JOBS)

build-tsan:
	CC=$(TSAN_CC) CXX=$(TSAN_CXX) cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVADIRU_TSAN=ON
	cmake --build $(TSAN) -j $(JOBS)

build-win32:
	cmake -S . -B $(WIN32) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
	cmake --build $(WIN32) -j $(JOBS)

test-linux: build-linux
	cd $(LINUX) && $(CTEST)

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 $(CTEST)

# Child processes inherit the options, so a report in any of them fails its test too.
test-tsan: build-tsan
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(CTEST)

test-win32: build-win32
	(cd $(WIN32) && $(CTEST)); status=$$?; scripts/wine-stop.sh $(WIN32); exit $$status

test: deps
	$(MAKE) test-linux
	$(MAKE) test-asan
	fuzz/run.sh $(ASAN) $(TEST_FUZZ_SECONDS)
	$(MAKE) test-tsan
	$(MAKE) test-win32
	$(MAKE) test-hosts

install: build-linux
	cmake --install $(LINUX) --prefix $(PREFIX)

package: build-linux
	cd $(LINUX) && cpack -G DEB

package-win32: build-win32
	rm -rf $(WIN32)/vaDiru-win32 $(WIN32)/vaDiru-win32.zip
	cmake --install $(WIN32) --prefix $(WIN32)/vaDiru-win32 --strip
	cd $(WIN32) && cmake -E tar cf vaDiru-win32.zip --format=zip vaDiru-win32

# The example hosts, built against the installed packages and run.
test-hosts: package package-win32
	examples/test-hosts.sh $(LINUX) $(WIN32); status=$$?; scripts/wine-stop.sh $(WIN32); exit $$status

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
