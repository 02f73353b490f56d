// Writes a brotli copy (name.br, the best quality) beside each file named, for servers that send
// the page precompressed to browsers that take brotli:
//   node tools/web-compress.mjs FILE...
// Node's own zlib makes them, so nothing more is installed for it.
import { readFileSync, writeFileSync } from 'node:fs';
import { brotliCompressSync, constants } from 'node:zlib';

for (const file of process.argv.slice(2)) {
  const data = readFileSync(file);
  const packed = brotliCompressSync(data, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  });
  writeFileSync(file + '.br', packed);
}
