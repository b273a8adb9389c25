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
# Web font packages from the npm registry, at fixed versions so that the training photos stay the
# same: condensed, narrow and display faces for training, and the held-out "test-web" families
# (Khand, Fredoka, Outfit, Sora, Figtree). Their install scripts do not run. npm's --no-save
# removes what the folder held before, so every package is named here each time.
WEBFONTS=/usr/local/share/steplog-webfonts
$SUDO mkdir -p "$WEBFONTS"
$SUDO npm install --prefix "$WEBFONTS" --no-save --ignore-scripts --no-audit --no-fund \
  @fontsource/antonio@5.3.0 @fontsource/archivo-narrow@5.3.0 @fontsource/asap-condensed@5.3.0 \
  @fontsource/barlow-condensed@5.3.0 @fontsource/big-shoulders-display@5.3.0 @fontsource/chakra-petch@5.3.0 \
  @fontsource/encode-sans-condensed@5.3.0 @fontsource/exo-2@5.3.0 @fontsource/fira-sans-extra-condensed@5.3.0 \
  @fontsource/ibm-plex-sans-condensed@5.3.0 @fontsource/league-gothic@5.3.0 @fontsource/orbitron@5.3.0 \
  @fontsource/pt-sans-narrow@5.3.0 @fontsource/rajdhani@5.3.0 @fontsource/russo-one@5.3.0 \
  @fontsource/saira-extra-condensed@5.3.0 @fontsource/titillium-web@5.3.0 \
  @fontsource/fjalla-one@5.3.0 @fontsource/anton@5.3.0 @fontsource/montserrat@5.3.0 @fontsource/nunito@5.3.1 \
  @fontsource/kanit@5.3.0 @fontsource/work-sans@5.3.0 @fontsource/teko@5.3.0 @fontsource/yanone-kaffeesatz@5.3.0 \
  @fontsource/urbanist@5.3.0 @fontsource/dm-sans@5.3.1 \
  @fontsource/khand@5.3.0 @fontsource/fredoka@5.3.1 @fontsource/outfit@5.3.0 @fontsource/sora@5.3.0 \
  @fontsource/figtree@5.3.1
