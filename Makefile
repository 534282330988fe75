# The two entry points a new user needs: `make play` and `make test`.
# Both install any missing Debian packages first, then configure and build.
# `make web` builds the browser build into build/web/ (see README).
.PHONY: play test web deps build-release build-dev clean format

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 30

play: deps build-release
	./build/release/zelk-drift $(ARGS)

# Everything CI checks: the tests, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short run of every fuzz target, and the browser build's tests
# (the headless game under Node against the native one, the page in headless Chromium).
test: deps build-dev
	ctest --preset dev
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan
	./scripts/fuzz-short.sh $(FUZZ_SECONDS)
	./tests/web/run.sh

deps:
	@./scripts/install-deps.sh

web:
	JOBS=$(JOBS) ./scripts/web/build.sh

# After deps, also under `make -j`: the build needs what deps installs.
build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
