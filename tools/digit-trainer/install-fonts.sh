#!/usr/bin/env bash
# Installs the Debian font packages whose faces the training photos use (score-photo-gen's
# training fonts) beyond those scripts/install-deps.sh installs. Only training needs them; the
# build and the tests do not.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  fonts-noto-extra fonts-noto-mono fonts-roboto fonts-open-sans fonts-croscore fonts-cantarell fonts-firacode \
  fonts-inter fonts-league-spartan fonts-hack fonts-jura fonts-b612 fonts-urw-base35 \
  fonts-lato fonts-clear-sans fonts-bebas-neue fonts-manrope fonts-play fonts-dosis fonts-quicksand \
  fonts-comfortaa fonts-mplus fonts-crosextra-carlito fonts-jetbrains-mono fonts-beteckna fonts-karmilla \
  fonts-millimetre fonts-league-mono fonts-cabin fonts-karla
