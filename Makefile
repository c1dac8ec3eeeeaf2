# Set-up, build, demo and tests. Every target installs what is missing first.
BUILD_DIR ?= build
MAKEFLAGS += --no-print-directory

.PHONY: setup build demo test screenshots clean

setup:
	@scripts/setup.sh

build: setup
	@BUILD_DIR=$(BUILD_DIR) scripts/build.sh

demo: build
	@BUILD_DIR=$(BUILD_DIR) scripts/demo.sh

test: build
	@BUILD_DIR=$(BUILD_DIR) scripts/test.sh

screenshots: build
	@BUILD_DIR=$(BUILD_DIR) scripts/screenshots.sh

clean:
	rm -rf $(BUILD_DIR)
