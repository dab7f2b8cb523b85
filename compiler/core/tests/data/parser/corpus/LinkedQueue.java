// A linked queue with member, local and anonymous classes, qualified this and outer.new.
package corpus.queue;

import java.util.*;

public class LinkedQueue {
    private Node head, tail;
    private int size;
    private int modCount;

    class Node {
        Object value;
        Node next;

        Node(Object value) {
            this.value = value;
        }

        LinkedQueue owner() {
            return LinkedQueue.this;
        }
    }

    static class Counter {
        private int n;

        int next() {
            return n++;
        }
    }

    public void put(Object value) {
        Node n = new Node(value);
        if (tail == null) {
            head = tail = n;
        } else {
            tail.next = n;
            tail = n;
        }
        size++;
        modCount++;
    }

    public Object take() {
        if (head == null) throw new NoSuchElementException("empty queue");
        Object v = head.value;
        head = head.next;
        if (head == null) tail = null;
        size--;
        modCount++;
        return v;
    }

    public int size() {
        return size;
    }

    public Enumeration elements() {
        final int expected = modCount;
        class Walker implements Enumeration {
            private Node at = head;

            public boolean hasMoreElements() {
                return at != null;
            }

            public Object nextElement() {
                if (modCount != expected) throw new RuntimeException("queue changed");
                if (at == null) throw new NoSuchElementException();
                Object v = at.value;
                at = at.next;
                return v;
            }
        }
        return new Walker();
    }

    public Enumeration reversed() {
        final Object[] items = new Object[size];
        int i = size;
        for (Node n = head; n != null; n = n.next) items[--i] = n.value;
        return new Enumeration() {
            int k = 0;

            public boolean hasMoreElements() {
                return k < items.length;
            }

            public Object nextElement() {
                return items[k++];
            }
        };
    }

    Node detached(Object v) {
        LinkedQueue other = new LinkedQueue();
        return other.new Node(v);
    }

    public static void main(String[] args) {
        LinkedQueue q = new LinkedQueue();
        Counter c = new Counter();
        for (int i = 0; i < 5; i++) q.put("item" + c.next());
        for (Enumeration e = q.elements(); e.hasMoreElements();) System.out.print(e.nextElement() + " ");
        System.out.println();
        for (Enumeration e = q.reversed(); e.hasMoreElements();) System.out.print(e.nextElement() + " ");
        System.out.println();
        Node n = q.detached("x");
        System.out.println(n.owner() != q ? "detached" : "attached");
        while (q.size() > 0) System.out.println(q.take());
        try {
            q.take();
        } catch (NoSuchElementException e) {
            System.out.println("caught " + e.getMessage());
        }
    }
}
