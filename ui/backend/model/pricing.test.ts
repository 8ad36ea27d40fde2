import type { ModelRecord } from "./catalogue";
import { isFieldIgnored, parseParamFields, resolveRangeValue, type ParamField } from "./paramFields";
import { parseSurcharges, totalPrice, unitPrice } from "./pricing";

const field = (entry: Record<string, unknown>) => parseParamFields(JSON.stringify([entry]))[0]!;

const video: ModelRecord = {
  billingMode: "PER_CALL",
  inputPrice: 10,
  priceRulesJson: JSON.stringify({ surcharges: { resolution: { "4K": 5 } } }),
  paramsJson: JSON.stringify([
    { key: "resolution", options: [{ value: "2K" }, { value: "4K" }] },
    { key: "duration", min: 5, max: 10, perSecond: true },
  ]),
};

describe("price of a call", () => {
  it.each<[string, Record<string, unknown>, number]>([
    ["4K for 5 s", { resolution: "4K", duration: "5" }, 75],
    ["2K without a duration", { resolution: "2K" }, 10],
    ["4K for 12 s, outside 5 to 10", { resolution: "4K", duration: "12" }, 15],
    ["4K for abc seconds", { resolution: "4K", duration: "abc" }, 15],
    ["4K with a padded duration", { resolution: " 4K ", duration: " +6 " }, 90],
  ])("%s", (_what, values, price) => {
    expect(unitPrice(video, values)).toBe(price);
  });

  it.each<[string, Partial<ModelRecord>, number]>([
    ["another billing mode", { billingMode: "PER_TOKEN" }, 0],
    ["a negative base price", { inputPrice: -50, paramsJson: "[]" }, 5],
    ["a base price that is no number", { inputPrice: "10", paramsJson: "[]" }, 5],
  ])("%s", (_what, change, price) => {
    expect(unitPrice({ ...video, ...change }, { resolution: "4K" })).toBe(price);
  });

  const withRules = (surcharges: unknown, params: unknown[] = []): ModelRecord => ({
    billingMode: "PER_CALL",
    inputPrice: 1,
    priceRulesJson: JSON.stringify({ surcharges }),
    paramsJson: JSON.stringify(params),
  });

  it("adds no surcharge for a field ignored under the current values", () => {
    const model = withRules({ resolution: { "4K": 5 } }, [{ key: "resolution", ignoredWhen: ["mode=text"] }]);
    expect(unitPrice(model, { mode: "text", resolution: "4K" })).toBe(1);
    expect(unitPrice(model, { mode: "frames", resolution: "4K" })).toBe(6);
  });

  it.each<[string, unknown, number]>([
    ["a list of three selects *", ["a", "b", "c"], 4],
    ["an empty list selects nothing", [], 1],
    ["a text selects its own surcharge", "x", 2],
  ])("%s", (_what, images, price) => {
    expect(unitPrice(withRules({ images: { "*": 3, x: 1 } }), { images })).toBe(price);
  });

  it("never adds a surcharge for the image count", () => {
    expect(unitPrice(withRules({ n: { "4": 9 } }), { n: "4" })).toBe(1);
  });

  it.each<[unknown, number]>([
    [2.7, 2],
    [0, 1],
    [-3, 1],
    ["4", 1],
    [NaN, 1],
  ])("%s calls cost %d times one", (count, times) => {
    expect(totalPrice(video, { resolution: "2K" }, count)).toBe(10 * times);
  });

  it("asked again at each change of a value reads the model's schema and rules once, however long they run", () => {
    // Options by the thousand, as a catalogue within its bound may carry them.
    const options = Array.from({ length: 20_000 }, (_, i) => ({ value: `${i}K` }));
    const long: ModelRecord = {
      ...video,
      paramsJson: JSON.stringify([{ key: "resolution", options }, { key: "duration", min: 5, max: 10, perSecond: true }]),
      priceRulesJson: JSON.stringify({ surcharges: { resolution: Object.fromEntries(options.map(({ value }) => [value, value === "4K" ? 5 : 1])) } }),
    };
    const parse = vi.spyOn(JSON, "parse");
    try {
      const prices = ["5", "6", "7", "8"].map((duration) => unitPrice(long, { resolution: "4K", duration }));
      expect(prices).toEqual([75, 90, 105, 120]);
      expect(parse).toHaveBeenCalledTimes(2);
    } finally {
      parse.mockRestore();
    }
  });
});

describe("price rules", () => {
  it("keeps whole surcharges of at least 0 and drops keys left empty", () => {
    const rules = JSON.stringify({ surcharges: { a: { x: 1, y: 1.5, z: -1, w: "2" }, b: { only: -2 }, c: 3 }, other: 1 });
    expect([...parseSurcharges(rules)].map(([key, byValue]) => [key, [...byValue]])).toEqual([["a", [["x", 1]]]]);
  });

  it.each(["", "not json", "[]", '{"surcharges":[1]}'])("reads %j as no surcharges", (rules) => {
    expect(parseSurcharges(rules).size).toBe(0);
  });
});

describe("parameter schema", () => {
  it("skips elements without a key and fills defaults", () => {
    const schema = JSON.stringify([
      { name: "no key" },
      { key: "" },
      "text",
      {
        key: "ratio",
        required: "yes",
        options: [{ value: "16:9" }, { value: "" }, { value: "1:1", label: "方" }, { label: "x" }],
        ignoredWhen: ["mode=text", "", 3],
      },
      { key: "steps", min: 8, max: 2 },
      { key: "seconds", min: 1.5, max: 4 },
      { key: "refs", array: true, maxItems: 0 },
    ]);
    expect(parseParamFields(schema)).toEqual([
      {
        key: "ratio",
        name: "",
        desc: "",
        required: false,
        options: [
          { value: "16:9", label: "16:9" },
          { value: "1:1", label: "方" },
        ],
        ignoredWhen: ["mode=text"],
        array: false,
      },
      { key: "steps", name: "", desc: "", required: false, options: [], ignoredWhen: [], array: false },
      { key: "seconds", name: "", desc: "", required: false, options: [], ignoredWhen: [], array: false },
      { key: "refs", name: "", desc: "", required: false, options: [], ignoredWhen: [], array: true },
    ]);
  });

  it.each(["", "  ", "{", '{"key":"a"}'])("reads %j as no fields", (schema) => {
    expect(parseParamFields(schema)).toEqual([]);
  });

  const duration: ParamField = field({ key: "duration", min: 5, max: 10 });

  it.each<[unknown, unknown, string | undefined]>([
    ["7", "9", "7"],
    [" +07 ", undefined, "7"],
    ["12", "9", "9"],
    ["7.5", "x", "5"],
    [undefined, undefined, "5"],
  ])("a range value %j with fallback %j resolves to %j", (value, fallback, expected) => {
    expect(resolveRangeValue(duration, value, fallback)).toBe(expected);
  });

  it("a range with a missing bound accepts only what lies between the bounds it counts as 0", () => {
    expect(resolveRangeValue(field({ key: "n" }), "0")).toBe("0");
    expect(resolveRangeValue(field({ key: "n" }), "1")).toBeUndefined();
  });

  it.each<[string, Record<string, unknown>, boolean]>([
    ["mode=text", { mode: " text " }, true],
    ["mode=text", { mode: "frames" }, false],
    ["mode!=text", { mode: "frames" }, true],
    ["mode!=text", {}, true],
    ["mode!=text", { mode: "text" }, false],
    ["images", { images: ["a"] }, true],
    ["images", { images: [] }, false],
    ["images", { images: "  " }, false],
    ["images=[a, b]", { images: ["a", "b"] }, true],
    ["=x", { "": "" }, false],
    ["mode=", { mode: "" }, false],
  ])("the condition %j under %j holds: %s", (condition, values, holds) => {
    expect(isFieldIgnored(field({ key: "k", ignoredWhen: [condition] }), values)).toBe(holds);
  });
});
