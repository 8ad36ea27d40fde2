# The two entry points: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-native test-ui bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@bash scripts/build.sh "$(BUILD_DIR)"

run: build
	@bash scripts/run.sh "$(BUILD_DIR)"

# `make test PARTS="vitest e2e"` runs only those stages or test files (see scripts/test.sh).
test: build
	@bash scripts/test.sh "$(BUILD_DIR)" $(PARTS)

bench: build
	@bash scripts/bench.sh "$(BUILD_DIR)"

clean:
	rm -rf "$(BUILD_DIR)" ui/dist
