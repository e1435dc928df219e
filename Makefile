# Front door: `make run` starts the tool, `make test` runs every test.
PRESET ?= dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build/$(PRESET)

.PHONY: all build run test asan clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake --preset $(PRESET)

build: $(BUILD)/CMakeCache.txt
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	$(BUILD)/diy2lvb

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan:
	$(MAKE) test PRESET=asan

clean:
	rm -rf build
