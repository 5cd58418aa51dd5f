# Thin wrapper over CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# ON makes every warning an error (CI sets it for every build below).
WERROR ?= OFF

PREFIX ?= /usr/local
# CMake's and the compiler's messages, not make's own "Entering directory"
# lines (the flag reaches the makes that cmake --build starts).
MAKEFLAGS += --no-print-directory
CONFIGURE = cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DDEPTHSERIES_WERROR=$(WERROR)

.PHONY: all build run test install package bench fuzz sanitize windows clean

all: build

$(BUILD)/CMakeCache.txt:
	$(CONFIGURE)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: no test or benchmark is built for it.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target depthseries
	./$(BUILD)/depthseries

# The program, its manual page and its bash completion under PREFIX (DESTDIR
# is honoured, as by cmake --install).
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target depthseries
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the release build: build-package/depthseries_*.deb.
package:
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDEPTHSERIES_TESTS=OFF -DDEPTHSERIES_WERROR=$(WERROR)
	cmake --build build-package -j $(JOBS) --target depthseries
	cd build-package && cpack

# Configures every time (quick), so that a package installed since the last
# build is found; stops before building anything where GoogleTest is
# missing, with the command that installs it; after ctest's report, lists
# the skipped tests with their reasons. Fails if no test was found at all.
test:
	$(CONFIGURE)
	@if [ -f $(BUILD)/tests-missing.txt ]; then cat $(BUILD)/tests-missing.txt >&2; exit 1; fi
	cmake --build $(BUILD) -j $(JOBS)
	@status=0; ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) || status=$$?; \
	  echo; sh tests/support/skipped_tests.sh $(BUILD); exit $$status

# Release build, the microbenchmarks, then the side-by-side depth pass timing
# on generated 1 MB and 1 GB profile files (in a temporary folder).
bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DDEPTHSERIES_TESTS=OFF -DDEPTHSERIES_BENCH=ON -DDEPTHSERIES_WERROR=$(WERROR)
	cmake --build build-release -j $(JOBS)
	./build-release/bench/depthseries_microbench
	bench/depth_pass.sh --no-build
	bench/outputs_pass.sh --no-build

# The whole test suite, end-to-end tests included, built with AddressSanitizer
# and UndefinedBehaviorSanitizer (any finding fails its test).
sanitize:
	cmake -S . -B build-asan -DCMAKE_CXX_COMPILER=clang++ -DDEPTHSERIES_SANITIZE=address,undefined -DDEPTHSERIES_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The libFuzzer targets (fuzz/), each run FUZZ_SECONDS, FUZZ_JOBS at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DDEPTHSERIES_FUZZ=ON -DDEPTHSERIES_TESTS=OFF -DDEPTHSERIES_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS)
	fuzz/run.sh -s $(FUZZ_SECONDS) -j $(FUZZ_JOBS)

# Cross-build for Windows (mingw-w64); leaves build-win/depthseries.exe.
windows:
	cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEPTHSERIES_WERROR=$(WERROR)
	cmake --build build-win -j $(JOBS)

# --one-file-system: never into a mount left in a bare root (.ci/bare.sh).
clean:
	rm -rf --one-file-system build build-*
