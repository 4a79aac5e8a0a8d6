# Two commands: `make demo` renumbers the example model, `make test` runs every test
# (`make bench` measures speed).
JOBS ?= $(shell nproc)
DEMO_DIR ?= build/demo

.PHONY: all build demo test test-default test-sanitize bench bench-setup bench-wholerun clean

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

# The whole-run benchmark's peer needs Boost Graph; only `make bench` asks for it.
bench-setup:
	@[ -f /usr/include/boost/graph/king_ordering.hpp ] || \
	  (apt-get update && apt-get install -y libboost-graph-dev)
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)

# The whole-run table (BENCH_ARGS, e.g. --quick or --only "brick 50k"), then the
# micro-benchmarks.
bench: bench-wholerun
	@for b in build/bench/bench/*_bench; do \
	  [ -x "$$b" ] && [ "$${b##*/}" != wholerun_bench ] && "$$b"; done; true

bench-wholerun: bench-setup
	./build/bench/bench/wholerun_bench $(BENCH_ARGS)

clean:
	rm -rf build
