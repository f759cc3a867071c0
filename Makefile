# Two commands set everything up: `make play` and `make test`.
BUILD      ?= build
SANBUILD   ?= build-san
CLANGBUILD ?= build-clang
PLAYDIR    ?= play
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all test stress clang play bench install clean bbs-test format format-check

all: $(BUILD)/gravlok

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SANBUILD)/Makefile:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DGRAVLOK_SANITIZE=ON

$(BUILD)/gravlok: $(BUILD)/Makefile FORCE
	cmake --build $(BUILD) -j $(JOBS) --target gravlok

# Configured again first, so that a GoogleTest installed since is found.
test: $(BUILD)/Makefile $(SANBUILD)/Makefile
	cmake -S . -B $(BUILD) > /dev/null
	cmake -S . -B $(SANBUILD) > /dev/null
	@# Both builds at once, so that neither one's slow end leaves the cores idle.
	@cmake --build $(SANBUILD) -j $(JOBS) > $(SANBUILD)/build.log 2>&1 & san=$$!; \
	  cmake --build $(BUILD) -j $(JOBS); plain=$$?; \
	  wait $$san; sanrc=$$?; [ $$sanrc -eq 0 ] || cat $(SANBUILD)/build.log; \
	  [ $$plain -eq 0 ] && [ $$sanrc -eq 0 ]
	@test -x $(BUILD)/gravlok_tests || { echo "make test needs GoogleTest: apt-get install libgtest-dev (.ci/run installs it)"; exit 1; }
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The long soak of two nodes playing at once: STRESS_ROUNDS rounds of the
# two-node test (make test runs four), in the plain and the sanitizer trees.
STRESS_ROUNDS ?= 40
stress: $(BUILD)/Makefile $(SANBUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(SANBUILD) -j $(JOBS)
	@test -x $(BUILD)/gravlok_tests || { echo "make stress needs GoogleTest: apt-get install libgtest-dev (.ci/run installs it)"; exit 1; }
	cd $(BUILD) && GRAVLOK_SOAK_ROUNDS=$(STRESS_ROUNDS) ./gravlok_tests --gtest_filter='Soak/*'
	cd $(SANBUILD) && GRAVLOK_SOAK_ROUNDS=$(STRESS_ROUNDS) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ./gravlok_tests --gtest_filter='Soak/*'

# The same build and tests with clang, then the checks of .clang-tidy on the
# door, the game and the kit's generator.
clang:
	cmake -S . -B $(CLANGBUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
	cmake --build $(CLANGBUILD) -j $(JOBS)
	cd $(CLANGBUILD) && ctest --output-on-failure -j $(JOBS)
	run-clang-tidy -quiet -j $(JOBS) -p $(CLANGBUILD) "$(CURDIR)/(door|game|tools)/" > $(CLANGBUILD)/clang-tidy.log 2>&1 || { grep -E "warning:|error:" $(CLANGBUILD)/clang-tidy.log; exit 1; }

play: $(BUILD)/gravlok
	@tools/play.sh $(BUILD)/gravlok $(PLAYDIR)

bench: $(BUILD)/Makefile
	cmake -S . -B $(BUILD) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@test -x $(BUILD)/gravlok_bench || { echo "make bench needs Google Benchmark: apt-get install libbenchmark-dev (.ci/run installs it)"; exit 1; }
	$(BUILD)/gravlok_bench
	bench/idle_cpu.sh $(BUILD)/gravlok
	bench/lines.py $(BUILD)/gravlok
	bench/screen.py $(BUILD)/gravlok
	bench/idle_tty.sh $(BUILD)/gravlok
	bench/rss.sh $(BUILD)/gravlok

# The program in $(PREFIX)/bin, its manual page in $(PREFIX)/share/man/man6,
# the kit in $(PREFIX)/share/gravlok; DESTDIR
# puts the whole tree under another root (for packages).
install: $(BUILD)/gravlok
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The door under a real BBS: ENiGMA½ from ../shared/bbs/ (installed into the
# build folder once), the door from make install, set up as the README says,
# played by telnet callers in a network namespace with only loopback.
BBSSRC ?= $(CURDIR)/../shared/bbs
bbs-test: $(BUILD)/gravlok
	@if [ ! -d "$(BBSSRC)" ]; then echo "bbs-test skipped: no BBS sources in $(BBSSRC)"; exit 0; fi; \
	  set -e; \
	  tests/bbs/install_enigma.sh "$(BBSSRC)" "$(abspath $(BUILD))/bbs/enigma"; \
	  rm -rf "$(BUILD)/bbs/root"; \
	  $(MAKE) -s install BUILD=$(BUILD) DESTDIR="$(abspath $(BUILD))/bbs/root" PREFIX=/usr/local > /dev/null; \
	  ns="unshare -n"; [ "$$(id -u)" -eq 0 ] || ns="unshare -rn"; \
	  $$ns sh -c 'ip link set lo up && exec /usr/bin/python3 tests/bbs/enigma_test.py "$$0" "$$1" README.md "$$2"' \
	    "$(abspath $(BUILD))/bbs/enigma/enigma-bbs" "$(abspath $(BUILD))/bbs/root" "$(abspath $(BUILD))/bbs/run"

# The tree's sources in the style of .clang-format: formatted, or checked.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)
format:
	clang-format -i $(SOURCES)

format-check:
	@clang-format --dry-run --Werror $(SOURCES) && echo "$(words $(SOURCES)) sources follow .clang-format"

clean:
	rm -rf $(BUILD) $(SANBUILD) $(CLANGBUILD)

FORCE:
