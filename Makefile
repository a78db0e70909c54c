# Set-up and entry points. scripts/install-deps installs what is missing: for `make run` only what
# building and running the game needs, for `make test` (and bench) also the test tools.
BUILD ?= build
TYPE ?= Release
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps deps-test configure configure-test build build-test run test bench package clean

deps:
	@scripts/install-deps run

deps-test:
	@scripts/install-deps test

# Tests and benchmarks are built when their libraries are installed (DOTPATH_TESTS, DOTPATH_BENCH).
configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS)

configure-test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DDOTPATH_TESTS=ON $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-test: configure-test
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target dotpath
	$(BUILD)/cmd/dotpath $(ARGS)

test: build-test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build-test
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# The Debian package, dotpath_<version>_<arch>.deb in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)

# The game in a browser: scripts/build-web builds it into build-web/ (libraries cached outside
# the clone); serve-web serves that folder on this machine only.
WEB_PORT ?= 8080
.PHONY: web serve-web test-web
web:
	JOBS=$(JOBS) scripts/build-web

serve-web: web
	@echo "dotpath: http://127.0.0.1:$(WEB_PORT)/"
	/usr/bin/python3 web/serve.py build-web 127.0.0.1 $(WEB_PORT)

# The browser test (headless Chromium); .ci/run runs it under CI=true.
test-web: web
	tests/web/run
