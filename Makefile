# Thin wrapper over CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build run test bench fuzz sanitize windows clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/depthseries

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Cross-build for Windows (mingw-w64); leaves build-win/depthseries.exe.
windows:
	cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-win -j $(JOBS)

clean:
	rm -rf build build-*
