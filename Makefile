# The two commands a new machine needs: `make run` and `make test`. The builds are
# CMakePresets.json's, so that `cmake --preset` and `make` build alike.

# The binary folders of the presets plain and asan, and of the fuzz targets.
BUILD      = build
ASAN_BUILD = build-asan
FUZZ_BUILD = build-fuzz
# How long `make fuzz` runs each target; `make test` runs each for 60 s.
FUZZ_SECONDS ?= 600
JOBS       ?= $(shell nproc)
DEMO_RUN   ?= demo-run
DEMO_LDAP  ?= demo-ldap-run
# More arguments for ctest in `make check`, e.g. CHECK='-LE ldap' or CHECK='-L cli'.
CHECK      ?=

.PHONY: deps build run demo-ldap test test-asan fuzz fuzz-build check reset-demo format \
	format-check bench package clean

deps:
	scripts/install-deps

build: deps
	cmake --preset plain
	cmake --build --preset plain -j $(JOBS)

run: build
	scripts/run-demo $(BUILD)/bin/treefell $(DEMO_RUN)

demo-ldap: build
	scripts/run-demo-ldap $(BUILD)/bin/treefell $(DEMO_LDAP)

reset-demo:
	rm -rf $(DEMO_RUN)
	@echo "The demo starts afresh at the next 'make run'."

test: build
	ctest --preset plain -j $(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	$(MAKE) fuzz FUZZ_SECONDS=60

# The fuzz targets: a build of their own with clang, beside the gcc ones.
fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The developer's loop: the plain build brought up to date and its tests, without looking
# for missing packages first.
check:
	@[ -f $(BUILD)/CMakeCache.txt ] || { echo "make check: no build in $(BUILD)/ yet; run 'make build' once" >&2; exit 2; }
	cmake --build --preset plain -j $(JOBS)
	ctest --preset plain -j $(JOBS) $(CHECK)

bench: build
	bench/run $(BUILD)

# A Debian package of the plain build, left in this folder: apt-get install ./treefell_*.deb
package: build
	cpack --preset package
	cp $(BUILD)/treefell_*.deb .

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming each place, when `make format` would change a source file.
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEMO_LDAP)
