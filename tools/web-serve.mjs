// Serves a built page (build-web/out) on 127.0.0.1, its big files precompressed:
//   node tools/web-serve.mjs OUT_DIR PORT
import { serve } from './web-browser.mjs';

const [root, port] = process.argv.slice(2);
const server = await serve(root, Number(port));
console.log(`Serving ${root} on ${server.url} (Ctrl-C stops)`);
