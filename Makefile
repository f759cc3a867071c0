# Two commands set everything up: `make play` and `make test`.
BUILD      ?= build
SANBUILD   ?= build-san
PLAYDIR    ?= play
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all test play bench clean

all: $(BUILD)/gravlok

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(SANBUILD)/Makefile:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DGRAVLOK_SANITIZE=ON

$(BUILD)/gravlok: $(BUILD)/Makefile FORCE
	cmake --build $(BUILD) -j $(JOBS) --target gravlok

test: $(BUILD)/Makefile $(SANBUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

play: $(BUILD)/gravlok
	@tools/play.sh $(BUILD)/gravlok $(PLAYDIR)

bench: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/gravlok_bench
	bench/idle_cpu.sh $(BUILD)/gravlok
	bench/rss.sh $(BUILD)/gravlok

clean:
	rm -rf $(BUILD) $(SANBUILD)

FORCE:
