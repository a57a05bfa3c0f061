# Developer entry points. `make run` and `make test` set everything up on a fresh Debian machine.
# build/ is the shipped 32-bit program. The scripts decide which build to run once set-up has
# installed Wine: build/ where this host runs 32-bit code, else a 64-bit build of the same sources.
SHELL := /bin/bash
.PHONY: setup build run test bench dist clean

setup:
	@bash scripts/setup

build: setup
	@bash scripts/build

run: build
	@bash scripts/run

# Set-up and builds are its own phases, timed with the suites (scripts/test-all).
test:
	@bash scripts/test-all

bench: build
	@bash scripts/bench

# What a Windows user downloads: always the 32-bit program from build/.
dist: build
	@bash scripts/dist build

clean:
	rm -rf build dist
