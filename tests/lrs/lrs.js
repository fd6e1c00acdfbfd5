// A learning record store on the loopback interface for the tests: the xapi-statements
// service, in memory, behind HTTP Basic authentication with one key and secret. Never
// shipped. Environment: VEXTOR_LRS_PORT (the store), VEXTOR_LRS_AUTH_PORT (its client
// lookup), VEXTOR_LRS_KEY, VEXTOR_LRS_SECRET.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const env = process.env;
const expected = 'Basic ' + Buffer.from(`${env.VEXTOR_LRS_KEY}:${env.VEXTOR_LRS_SECRET}`).toString('base64');

// The service asks this for the client of each request's credentials; a 404 is a wrong one.
const auth = http.createServer((request, response) => {
    if (request.headers.authorization !== expected) {
        response.writeHead(404);
        response.end('{}');
        return;
    }
    response.writeHead(200, {'Content-Type': 'application/json'});
    response.end(JSON.stringify({
        _id: '5988f0f00000000000000123', title: 'seats', isTrusted: true, scopes: ['all'],
        lrs_id: '5988f0f00000000000000000', organisation: '5988f0f00000000000000001',
        authority: {objectType: 'Agent', name: 'seats', account: {homePage: 'http://127.0.0.1/', name: 'seats'}},
    }));
});

auth.listen(Number(env.VEXTOR_LRS_AUTH_PORT), '127.0.0.1', () => {
    const logs = fs.mkdtempSync(path.join(os.tmpdir(), 'vextor-lrs-'));
    Object.assign(env, {
        EXPRESS_PORT: env.VEXTOR_LRS_PORT, LL_CLIENT_INFO_ENDPOINT: `http://127.0.0.1:${env.VEXTOR_LRS_AUTH_PORT}/auth`,
        AUTH_REPO: 'fetch', EVENTS_REPO: 'test', MODELS_REPO: 'memory', STORAGE_REPO: 'memory',
        EXPRESS_MORGAN_DIRECTORY: logs, FS_LOCAL_STORAGE_DIR: logs, WINSTON_CONSOLE_LEVEL: 'error',
        EXPRESS_BODY_PARSER_LIMIT: '20mb',
    });
    require(path.join(__dirname, 'node_modules', 'xapi-statements', 'dist', 'server'));
});
