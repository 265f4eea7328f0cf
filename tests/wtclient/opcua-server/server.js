// Simulated PLC for the WTClient tests: an OPC UA server on the loopback address only, with
// the handshake tags (DSR, DTR) and 32 data tags of two lines, one typed String, one Int32,
// a third line whose data is one String array of 32 elements, a few variables of other types
// for value conversion, and a count of the Read requests it has served. Each line also has a
// CARGA tag that loads a whole box into its data at once, as a PLC's program does in one scan.
//
// Usage: node server.js --port N [--pki DIR] [--token-lifetime MS]
// Prints "LISTENING <port>" on stdout once it accepts connections; stops on SIGTERM/SIGINT.
"use strict";

const os = require("os");
const path = require("path");
const {
    OPCUAServer,
    Subscription,
    MonitoredItem,
    OPCUACertificateManager,
    DataType,
    Variant,
    VariantArrayType,
    SecurityPolicy,
    MessageSecurityMode,
    RegisterServerMethod,
    StatusCodes,
} = require("node-opcua");

function option(name, fallback) {
    const i = process.argv.indexOf(name);
    return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const port = parseInt(option("--port", "4840"), 10);
const pki = option("--pki", path.join(os.tmpdir(), `korvo-opcua-pki-${process.pid}`));
const tokenLifetime = parseInt(option("--token-lifetime", "0"), 10);

const INT_NAMESPACE = "urn:korvo:simulated-plc:int32";
const DATA_TAGS = 32;

// A PLC answers a change within a few milliseconds; node-opcua's floor of 50 ms for publishing
// and sampling would hide what the client adds.
const FASTEST_INTERVAL_MS = 10;
Subscription.minimumPublishingInterval = FASTEST_INTERVAL_MS;
MonitoredItem.minimumSamplingInterval = FASTEST_INTERVAL_MS;

function variable(namespace, parent, name, dataType, value, extra = {}) {
    return namespace.addVariable({
        componentOf: parent,
        browseName: name,
        nodeId: `s=${name}`,
        dataType,
        value: new Variant({
            dataType,
            value,
            ...(extra.arrayType !== undefined ? { arrayType: extra.arrayType } : {}),
        }),
        accessLevel: extra.readOnly ? "CurrentRead" : "CurrentRead | CurrentWrite",
        userAccessLevel: extra.readOnly ? "CurrentRead" : "CurrentRead | CurrentWrite",
        ...(extra.valueRank !== undefined ? { valueRank: extra.valueRank } : {}),
    });
}

// Writing a text to <line>.CARGA puts the code of its character i into data tag i (the tags
// past its end empty) within one turn of the server, so that no Read request sees half a box;
// data ready is left to the writer. Reading it gives the last text loaded.
function addLoad(namespace, folder, line, store) {
    let loaded = "";
    namespace.addVariable({
        componentOf: folder,
        browseName: `${line}.CARGA`,
        nodeId: `s=${line}.CARGA`,
        dataType: DataType.String,
        accessLevel: "CurrentRead | CurrentWrite",
        userAccessLevel: "CurrentRead | CurrentWrite",
        value: {
            get: () => new Variant({ dataType: DataType.String, value: loaded }),
            set: (variant) => {
                loaded = variant.value === null || variant.value === undefined ? "" : String(variant.value);
                const codes = [];
                for (let i = 0; i < DATA_TAGS; i++) {
                    codes.push(i < loaded.length ? String(loaded.charCodeAt(i)) : "");
                }
                store(codes);
                return StatusCodes.Good;
            },
        },
    });
}

function addLine(namespace, plcFolder, line, dataType, zero) {
    const folder = namespace.addFolder(plcFolder, { browseName: line, nodeId: `s=${line}` });
    variable(namespace, folder, `${line}.DSR`, dataType, zero);
    variable(namespace, folder, `${line}.DTR`, dataType, zero);
    const data = [];
    for (let i = 0; i < DATA_TAGS; i++) {
        data.push(variable(namespace, folder, `${line}.DATA[${i}]`, dataType, zero));
    }
    addLoad(namespace, folder, line, (codes) => {
        data.forEach((tag, i) => {
            const value = dataType === DataType.String ? codes[i] : parseInt(codes[i] || "0", 10);
            tag.setValueFromSource(new Variant({ dataType, value }));
        });
    });
}

// A line whose PLC puts a box's characters into one array: element i holds the code of
// character i as text.
function addArrayLine(namespace, plcFolder, line) {
    const folder = namespace.addFolder(plcFolder, { browseName: line, nodeId: `s=${line}` });
    variable(namespace, folder, `${line}.DSR`, DataType.String, "0");
    variable(namespace, folder, `${line}.DTR`, DataType.String, "0");
    const data = variable(namespace, folder, `${line}.DADOS`, DataType.String, new Array(DATA_TAGS).fill("0"), {
        arrayType: VariantArrayType.Array,
        valueRank: 1,
    });
    addLoad(namespace, folder, line, (codes) => {
        data.setValueFromSource(
            new Variant({ dataType: DataType.String, arrayType: VariantArrayType.Array, value: codes }),
        );
    });
}

// How many Read requests the server has received, this one's own included: the tests see
// whether a set of tags came in one request.
function addReadCounter(server, namespace, plcFolder) {
    let reads = 0;
    for (const endpoint of server.endpoints) {
        endpoint.on("message", (message) => {
            if (message.request && message.request.schema && message.request.schema.name === "ReadRequest") {
                reads++;
            }
        });
    }
    const folder = namespace.addFolder(plcFolder, { browseName: "Diagnostico", nodeId: "s=Diagnostico" });
    namespace.addVariable({
        componentOf: folder,
        browseName: "Diagnostico.Leituras",
        nodeId: "s=Diagnostico.Leituras",
        dataType: DataType.UInt32,
        accessLevel: "CurrentRead",
        userAccessLevel: "CurrentRead",
        minimumSamplingInterval: 1000,
        value: { get: () => new Variant({ dataType: DataType.UInt32, value: reads }) },
    });
}

async function main() {
    const serverCertificateManager = new OPCUACertificateManager({
        rootFolder: path.join(pki, "server"),
        automaticallyAcceptUnknownCertificate: true,
    });
    const userCertificateManager = new OPCUACertificateManager({
        rootFolder: path.join(pki, "user"),
        automaticallyAcceptUnknownCertificate: true,
    });
    const server = new OPCUAServer({
        port,
        host: "127.0.0.1",
        hostname: "127.0.0.1",
        resourcePath: "",
        serverCertificateManager,
        userCertificateManager,
        securityPolicies: [SecurityPolicy.None],
        securityModes: [MessageSecurityMode.None],
        allowAnonymous: true,
        // Never announce itself to a discovery server: the tests stay on the loopback address.
        registerServerMethod: RegisterServerMethod.HIDDEN,
        defaultSecureTokenLifetime: tokenLifetime > 0 ? tokenLifetime : undefined,
        buildInfo: { productName: "KorvoSimulatedPlc", buildNumber: "1" },
        serverInfo: { applicationUri: "urn:korvo:simulated-plc", productUri: "urn:korvo:simulated-plc" },
    });
    await server.initialize();

    const addressSpace = server.engine.addressSpace;
    const own = addressSpace.getOwnNamespace();
    const ints = addressSpace.registerNamespace(INT_NAMESPACE);
    const plc = own.addFolder(addressSpace.rootFolder.objects, { browseName: "PLC", nodeId: "s=PLC" });

    addLine(own, plc, "Linha1", DataType.String, "0");
    const intPlc = ints.addFolder(addressSpace.rootFolder.objects, { browseName: "PLC2", nodeId: "s=PLC2" });
    addLine(ints, intPlc, "Linha2", DataType.Int32, 0);

    addArrayLine(own, plc, "Linha3");
    addReadCounter(server, own, plc);

    const types = own.addFolder(plc, { browseName: "Tipos", nodeId: "s=Tipos" });
    variable(own, types, "Tipos.Boolean", DataType.Boolean, false);
    variable(own, types, "Tipos.Byte", DataType.Byte, 7);
    variable(own, types, "Tipos.Int16", DataType.Int16, -12);
    variable(own, types, "Tipos.UInt32", DataType.UInt32, 4000000000);
    variable(own, types, "Tipos.Int64", DataType.Int64, [0x7fffffff, 0xffffffff], {
        arrayType: VariantArrayType.Scalar,
    });
    variable(own, types, "Tipos.Float", DataType.Float, 1.5);
    variable(own, types, "Tipos.Double", DataType.Double, 12.345);
    variable(own, types, "Tipos.DateTime", DataType.DateTime, new Date(Date.UTC(2024, 0, 2, 3, 4, 5)));
    variable(own, types, "Tipos.Acentos", DataType.String, "Ação");
    variable(own, types, "Tipos.Longo", DataType.String, "x".repeat(300));
    variable(own, types, "Tipos.SomenteLeitura", DataType.String, "fixo", { readOnly: true });
    variable(own, types, "Tipos.Vetor", DataType.Int32, [1, 2, 3], {
        arrayType: VariantArrayType.Array,
        valueRank: 1,
    });

    await server.start();
    process.stdout.write(`LISTENING ${port}\n`);

    const stop = async () => {
        try {
            await server.shutdown(0);
        } finally {
            process.exit(0);
        }
    };
    process.on("SIGTERM", stop);
    process.on("SIGINT", stop);
}

main().catch((err) => {
    process.stderr.write(`server failed: ${err && err.stack ? err.stack : err}\n`);
    process.exit(1);
});
