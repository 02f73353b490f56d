# After the page is linked: the manifest and icons beside it, and the service worker stamped with
# a digest of this build's files, so a new build replaces the cached one.
#   cmake -DOUT=dir -DSOURCE=dir -DICONS=dir -P web_finish.cmake
set(digests "")
foreach(file index.html index.js index.wasm index.data)
  file(SHA256 "${OUT}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 TUMBLET_BUILD_ID "${digests}")
string(SUBSTRING "${TUMBLET_BUILD_ID}" 0 16 TUMBLET_BUILD_ID)
configure_file("${SOURCE}/web/service-worker.js" "${OUT}/service-worker.js" @ONLY)
configure_file("${SOURCE}/web/manifest.webmanifest" "${OUT}/manifest.webmanifest" COPYONLY)
foreach(px 192 512)
  configure_file("${ICONS}/${px}x${px}/apps/tumblet.png" "${OUT}/icon-${px}.png" COPYONLY)
endforeach()
