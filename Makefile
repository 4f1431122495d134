# The two commands of the README: `make run` and `make test`.
.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default

run: build
	@build/host/quaylet

test: build
	@ctest --preset default

clean:
	rm -rf build
