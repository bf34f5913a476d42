# The two commands of the README: `make play` and `make test`.
# Both install missing Debian packages, configure and build; `play` then starts
# the game, `test` runs the whole suite.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps build build-asan test-asan bench format clean

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > $(BUILD).configure.log || (cat $(BUILD).configure.log; exit 1)
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTIDYTOT_SANITIZE=ON -DTIDYTOT_BENCH=OFF $(CMAKE_FLAGS) > $(ASAN_BUILD).configure.log || (cat $(ASAN_BUILD).configure.log; exit 1)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

play: build
	@bash tools/play.sh $(BUILD)

test: build build-asan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L 'unit|scene|scenario'

bench: build
	@bash tools/bench.sh $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BUILD).configure.log $(ASAN_BUILD).configure.log
