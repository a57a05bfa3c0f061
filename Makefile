# Developer entry points. `make run` and `make test` set everything up on a fresh Debian machine.
SHELL := /bin/bash
.PHONY: setup build run test bench dist clean

# build/ is the shipped 32-bit program. Where this host cannot execute 32-bit code, the tests,
# `run` and `bench` use a 64-bit build of the same sources in build/x64.
HOST32 := $(shell /usr/lib/wine/wine --version >/dev/null 2>&1 && echo 1 || echo 0)
ifeq ($(HOST32),1)
RUN_BUILD := build
else
RUN_BUILD := build/x64
endif

setup:
	@bash scripts/setup

build: setup
	@cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DBRISVANE_TESTS=$(if $(filter build,$(RUN_BUILD)),ON,OFF) >/dev/null
	@cmake --build build
ifneq ($(RUN_BUILD),build)
	@cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	@cmake --build $(RUN_BUILD)
endif

run: build
	@bash scripts/run "$(RUN_BUILD)"

test: build
	@bash scripts/test "$(RUN_BUILD)"

bench: build
	@bash scripts/bench "$(RUN_BUILD)"

# What a Windows user downloads: always the 32-bit program from build/.
dist: build
	@bash scripts/dist build

clean:
	rm -rf build dist
