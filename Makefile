# Two commands: `make demo` renumbers the example model, `make test` runs every test.
JOBS ?= $(shell nproc)
DEMO_DIR ?= build/demo

.PHONY: all build demo test test-default test-sanitize bench clean

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

# Builds the program only (not the tests) and leaves the demo's files in $(DEMO_DIR).
demo:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS) --target nivro
	@./examples/run-demo build/default/nivro $(DEMO_DIR)

test: test-default test-sanitize

test-default:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)
	ctest --preset default

test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

bench:
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
