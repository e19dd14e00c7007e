# The two commands a new machine needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
DEMO_RUN   ?= demo-run
DEMO_LDAP  ?= demo-ldap-run
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREEFELL_WERROR=ON

.PHONY: deps build run demo-ldap test test-asan reset-demo format bench package clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-demo $(BUILD)/bin/treefell $(DEMO_RUN)

demo-ldap: build
	scripts/run-demo-ldap $(BUILD)/bin/treefell $(DEMO_LDAP)

reset-demo:
	rm -rf $(DEMO_RUN)
	@echo "The demo starts afresh at the next 'make run'."

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DTREEFELL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	bench/run $(BUILD)

# A Debian package of the plain build, left in this folder: apt-get install ./treefell_*.deb
package: build
	cd $(BUILD) && cpack -G DEB
	cp $(BUILD)/treefell_*.deb .

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEMO_LDAP)
