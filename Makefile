# Top-level entry points: `make run` and `make test` install what is missing,
# configure, build and then start the application or run every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

ASAN_BUILD_DIR ?= build-asan

.PHONY: all deps configure build app run test test-asan bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The application and the modules it loads, without the tests.
app: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target kestro-quor-engine

run: app
	./$(BUILD_DIR)/kestro-quor-engine

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, leak
# detection on, in a build folder of its own.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUOR_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) --parallel $(JOBS)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
