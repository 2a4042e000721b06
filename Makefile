# Top-level entry points: `make run` and `make test` install what is missing,
# configure, build and then start the application or run every test.
# A build folder is configured once (again only for another BUILD_TYPE); after
# that its build step configures again by itself when a CMakeLists.txt changes.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The build's own makes run below this one: without this each of them would
# announce every directory it enters and leaves. Errors still show.
MAKEFLAGS += --no-print-directory

ASAN_BUILD_DIR ?= build-asan

.PHONY: all deps configure build app sim run test stutter-test test-asan bench clean

all: build

deps:
	@scripts/install-deps.sh

# Configures folder $(1) with the cache entries $(2) (NAME:TYPE=value, as its
# cache writes them), unless its cache holds them all already and its build
# files were generated (a configure that failed leaves a cache but no
# CMakeFiles/TargetDirectories.txt).
configure_once = { $(foreach e,$(2),grep -qx '$(e)' $(1)/CMakeCache.txt 2>/dev/null &&) \
	test -f $(1)/CMakeFiles/TargetDirectories.txt; } || { \
	echo "Configuring the build in $(1)/ (only the first time; it takes a while)..."; \
	cmake -S . -B $(1) $(foreach e,$(2),-D$(e)) >/dev/null; }

configure: deps
	@$(call configure_once,$(BUILD_DIR),CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE))

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The application and the modules it loads, without the tests.
app: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target kestro-quor-engine

# The application with simulated devices in place of real ones (a test
# program, never installed): see the README's "Running with simulated devices".
sim: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target kestro-quor-engine kestro-quor-engine-sim

run: app
	./$(BUILD_DIR)/kestro-quor-engine

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# The suite on a machine that stutters: ctest's process group stopped for
# 400 ms every 130 ms (STUTTER_STOP_MS, STUTTER_RUN_MS change that).
stutter-test: build
	cd $(BUILD_DIR) && $(CURDIR)/scripts/stutter-test.sh --output-on-failure --parallel $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, leak
# detection on, in a build folder of its own.
test-asan: deps
	@$(call configure_once,$(ASAN_BUILD_DIR),CMAKE_BUILD_TYPE:STRING=Debug QUOR_SANITIZE:BOOL=ON)
	@cmake --build $(ASAN_BUILD_DIR) --parallel $(JOBS)
	cd $(ASAN_BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
