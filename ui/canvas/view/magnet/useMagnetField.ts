import { useEffect } from "react";
import { useReactFlowStoreApi } from "@xyflow/react";
import { pageMagnetField, setMagnetViewport } from "./pageMagnet";

/** Feeds the magnetic field the pointer and the viewport while the canvas is shown. */
export function useMagnetField(ready: boolean): void {
  const stores = useReactFlowStoreApi();

  useEffect(() => {
    setMagnetViewport(() => {
      const [x, y, zoom] = stores.viewportStore.getState().transform;
      const origin = stores.optionsStore.getState().domNode?.getBoundingClientRect();
      return { x, y, zoom, originX: origin?.left ?? 0, originY: origin?.top ?? 0 };
    });
    const onPointerMove = (event: PointerEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      const overNodeBody = !!target?.closest(".react-flow__node") && !target.closest(".react-flow__handle");
      pageMagnetField.pointerAt({ x: event.clientX, y: event.clientY }, overNodeBody);
    };
    window.addEventListener("pointermove", onPointerMove, { passive: true });
    return () => {
      window.removeEventListener("pointermove", onPointerMove);
      setMagnetViewport(null);
    };
  }, [stores]);

  useEffect(() => {
    if (ready) pageMagnetField.invalidate();
  }, [ready]);
}
