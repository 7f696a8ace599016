# make demo   installs what the demo needs, builds the vadiru command, runs it on clips it makes
# make test   installs, builds every target, runs every test (Linux, ASan/UBSan, ThreadSanitizer,
#             Windows under Wine) and fuzzes each reader for TEST_FUZZ_SECONDS (20)
# make build  builds the Linux and the Windows targets
# make fuzz   builds the libFuzzer targets (clang) and runs both at once for FUZZ_SECONDS (60)
# make bench  times AddFile, and Prepare with Unprepare, against ffprobe; playback against dd and ffmpeg;
#             capture's writes against dd

JOBS   ?= $(shell nproc)
CTEST  := ctest --output-on-failure --timeout 300 -j $(JOBS)
LINUX  := build/linux
ASAN   := build/asan
TSAN   := build/tsan
WIN32  := build/win32
FUZZ   := build/fuzz
FUZZ_SECONDS ?= 60
TEST_FUZZ_SECONDS ?= 20
# clang 19's ThreadSanitizer knows pthread_mutex_clocklock (14's does not and
# then reports races on everything the gate guards).
TSAN_CC  ?= clang-19
TSAN_CXX ?= clang++-19

.PHONY: deps build build-linux build-asan build-tsan build-win32 build-fuzz test test-linux test-asan test-tsan test-win32 demo fuzz bench clean

deps:
	scripts/install-deps.sh

build: deps build-linux build-win32

build-linux:
	cmake -S . -B $(LINUX) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(LINUX) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVADIRU_SANITIZE=ON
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
	$(MAKE) test-tsan
	$(MAKE) test-win32
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

# Its own build: clang, sanitizers, only the fuzz targets and what they need.
build-fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVADIRU_FUZZ=ON -DVADIRU_SANITIZE=ON -DVADIRU_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_avi_reader fuzz_wav_reader fuzz_seeds

fuzz: deps build-fuzz
	fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

bench: deps build-linux
	$(LINUX)/bin/addfile_bench $(LINUX)/bench-data
	$(LINUX)/bin/prepare_bench $(LINUX)/bench-data
	$(LINUX)/bin/playback_bench $(LINUX)/bench-data
	$(LINUX)/bin/position_bench $(LINUX)/bench-data
	$(LINUX)/bin/capture_bench $(LINUX)/bench-data

# Only what the Linux demo needs is installed and built; one line per step.
demo:
	@mkdir -p build/demo && scripts/install-deps.sh demo build/demo/install.log
	@scripts/demo.sh build/demo

clean:
	rm -rf build
